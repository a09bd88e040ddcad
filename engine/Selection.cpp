/*
 * Keeps the chosen copies in order, beside a pointer set for quick membership tests and a cache of
 * selected counts per group. Additions and removals go through remember and forget, which keep a
 * cached count in step. countIn fills that cache on demand and marks the copies it counted, and
 * those marks are how a later change finds the count to adjust.
 */
#include "engine/Selection.h"

#include <algorithm>

namespace engine {

// --- PointerSet ---

size_t PointerSet::slotOf(const void* p) const {
  // Aligned addresses share their low zero bits, so they are mixed before masking. The mask needs
  // a table that is not empty and whose size is a power of two.
  auto x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  x = (x ^ (x >> 29)) * 0xbf58476d1ce4e5b9ull;
  return static_cast<size_t>(x ^ (x >> 32)) & (slots_.size() - 1);
}

bool PointerSet::contains(const void* p) const {
  if (slots_.empty()) return false;
  for (size_t i = slotOf(p);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i] == p) return true;
    if (!slots_[i]) return false;
  }
}

void PointerSet::grow(size_t slots) {
  std::vector<const void*> old = std::move(slots_);
  slots_.assign(slots, nullptr);
  size_ = 0;
  for (const void* p : old)
    if (p) insert(p);
}

void PointerSet::reserve(size_t n) {
  size_t slots = 16;
  while (slots < n * 2) slots *= 2;
  if (slots > slots_.size()) grow(slots);
}

bool PointerSet::insert(const void* p) {
  // At most half the slots are filled, so every probe meets an empty one and ends. With 16 slots,
  // the ninth member (18 > 16) doubles the table. Null marks an empty slot and cannot be a member.
  if ((size_ + 1) * 2 > slots_.size()) grow(slots_.empty() ? 16 : slots_.size() * 2);
  size_t i = slotOf(p);
  for (; slots_[i]; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i] == p) return false;
  slots_[i] = p;
  ++size_;
  return true;
}

bool PointerSet::erase(const void* p) {
  if (slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  size_t i = slotOf(p);
  for (; slots_[i] != p; i = (i + 1) & mask)
    if (!slots_[i]) return false;
  // Shift later members of the run back so that no probe stops short.
  for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
    const size_t home = slotOf(slots_[j]);
    // A member may fill the hole only if its probe path crosses it. With the hole at 3 and j = 5,
    // a home of 3 gives 2 >= 2 and moves; a home of 4 gives 1 and stays, since a probe from 4
    // never passes 3.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = nullptr;
  --size_;
  return true;
}

void PointerSet::clear() {
  std::fill(slots_.begin(), slots_.end(), nullptr);
  size_ = 0;
}

// --- Selection ---

int64_t Selection::countIn(const duplicates& group) const {
  // The cached count holds while the list has the same length and storage. Though const, a recount
  // writes to the copies and the cache, so calls from several threads need outside locking.
  auto at = counts_.find(&group);
  if (at != counts_.end() && at->second.copies == group.listAll.size() && at->second.data == group.listAll.data())
    return at->second.selected;
  GroupCount count{0, group.listAll.size(), group.listAll.data(), ++stamps_};
  for (const auto& c : group.listAll) {
    // A copy counts for one group at a time: one that another group also
    // lists (a copy of the records) makes that group count again.
    if (c->owner && c->owner != &group) counts_.erase(c->owner);
    c->owner = &group;
    c->ownerStamp = count.stamp;
    count.selected += members_.contains(c.get());
  }
  counts_[&group] = count;
  return count.selected;
}

// Null means that no live count includes this copy, so there is nothing to adjust; the next
// countIn counts from the list.
Selection::GroupCount* Selection::countOf(const duplicateFile& copy) const {
  // Checked first: filling an emptied selection then never touches the copies.
  if (counts_.empty() || !copy.owner) return nullptr;
  auto at = counts_.find(copy.owner);
  return at != counts_.end() && at->second.stamp == copy.ownerStamp ? &at->second : nullptr;
}

void Selection::remember(const duplicateFile& copy) {
  if (GroupCount* count = countOf(copy)) ++count->selected;
}

// Leaves order_ to the caller, which must drop or overwrite the entry itself.
void Selection::forget(const duplicateFile& copy) {
  members_.erase(&copy);
  if (GroupCount* count = countOf(copy)) --count->selected;
}

bool Selection::push_back(value_type copy) {
  if (!copy || !members_.insert(copy.get())) return false;
  remember(*copy);
  order_.push_back(std::move(copy));
  return true;
}

void Selection::clear() {
  order_.clear();
  members_.clear();
  // Copies keep their old owner marks, and stamps_ is not reset, so a stale mark can never match a
  // later count.
  counts_.clear();
}

Selection::const_iterator Selection::erase(const_iterator at) { return erase(at, at + 1); }

Selection::const_iterator Selection::erase(const_iterator first, const_iterator last) {
  // Runs before the entries go, since erasing them may release the last reference to a copy.
  for (auto it = first; it != last; ++it) forget(**it);
  return order_.erase(first, last);
}

bool Selection::remove(const duplicateFile& copy) {
  if (!contains(copy)) return false;
  const auto at = std::find_if(order_.begin(), order_.end(), [&](const value_type& c) { return c.get() == &copy; });
  erase(at);
  return true;
}

void Selection::removeAllOf(const duplicates& group) {
  if (countIn(group) == 0) return;
  PointerSet members;
  members.reserve(group.listAll.size());
  // A temporary set keeps each test in removeIf constant in time, however many copies the group
  // has.
  for (const auto& c : group.listAll) members.insert(c.get());
  removeIf([&](const value_type& c) { return members.contains(c.get()); });
}

void Selection::replace(const duplicateFile& copy, value_type with) {
  if (!with || !contains(copy) || contains(*with)) return;
  for (auto& c : order_)
    if (c.get() == &copy) {
      // Must come before the assignment to c, which may destroy the object that copy refers to.
      forget(copy);
      members_.insert(with.get());
      remember(*with);
      c = std::move(with);
      return;
    }
}

}  // namespace engine
