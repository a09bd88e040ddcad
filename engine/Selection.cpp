#include "engine/Selection.h"

#include <algorithm>

namespace engine {

int64_t Selection::countIn(const duplicates& group) const {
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
    count.selected += members_.count(c.get()) != 0;
  }
  counts_[&group] = count;
  return count.selected;
}

Selection::GroupCount* Selection::countOf(const duplicateFile& copy) const {
  if (!copy.owner) return nullptr;
  auto at = counts_.find(copy.owner);
  return at != counts_.end() && at->second.stamp == copy.ownerStamp ? &at->second : nullptr;
}

void Selection::remember(const duplicateFile& copy) {
  if (GroupCount* count = countOf(copy)) ++count->selected;
}

void Selection::forget(const duplicateFile& copy) {
  members_.erase(&copy);
  if (GroupCount* count = countOf(copy)) --count->selected;
}

bool Selection::push_back(value_type copy) {
  if (!copy || !members_.insert(copy.get()).second) return false;
  remember(*copy);
  order_.push_back(std::move(copy));
  return true;
}

void Selection::clear() {
  order_.clear();
  members_.clear();
  counts_.clear();
}

Selection::const_iterator Selection::erase(const_iterator at) { return erase(at, at + 1); }

Selection::const_iterator Selection::erase(const_iterator first, const_iterator last) {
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
  std::unordered_set<const duplicateFile*> members;
  members.reserve(group.listAll.size());
  for (const auto& c : group.listAll) members.insert(c.get());
  removeIf([&](const value_type& c) { return members.count(c.get()) != 0; });
}

void Selection::replace(const duplicateFile& copy, value_type with) {
  if (!with || !contains(copy) || contains(*with)) return;
  for (auto& c : order_)
    if (c.get() == &copy) {
      forget(copy);
      members_.insert(with.get());
      remember(*with);
      c = std::move(with);
      return;
    }
}

}  // namespace engine
