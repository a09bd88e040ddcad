#pragma once
// The copies chosen for removal: in the order chosen, each at most once, with
// membership in constant time and each group's selected count kept up to
// date, so that screens painting groups of many thousands of copies never
// walk the whole selection. Reads like the list it replaces (size, [], begin,
// end, a CopyList on demand); every change goes through it.
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Records.h"

namespace engine {

// A set of pointers in one open-addressed table (linear probing, deletion
// by shifting back): no allocation per member, so filling and emptying a
// selection of a hundred thousand copies stays quick.
class PointerSet {
 public:
  bool contains(const void* p) const;
  bool insert(const void* p);  // false when present
  bool erase(const void* p);   // false when absent
  void clear();
  void reserve(size_t n);
  size_t size() const { return size_; }

 private:
  size_t slotOf(const void* p) const;
  void grow(size_t slots);
  std::vector<const void*> slots_;
  size_t size_ = 0;
};

class Selection {
 public:
  using value_type = std::shared_ptr<duplicateFile>;
  using const_iterator = CopyList::const_iterator;
  using iterator = const_iterator;
  using size_type = size_t;

  Selection() = default;
  Selection(std::initializer_list<value_type> copies) { assign(copies.begin(), copies.end()); }
  Selection& operator=(std::initializer_list<value_type> copies) {
    assign(copies.begin(), copies.end());
    return *this;
  }
  Selection& operator=(const CopyList& copies) {
    assign(copies.begin(), copies.end());
    return *this;
  }

  // --- reading ---
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }
  const_iterator cbegin() const { return order_.begin(); }
  const_iterator cend() const { return order_.end(); }
  const value_type& operator[](size_t i) const { return order_[i]; }
  const value_type& at(size_t i) const { return order_.at(i); }
  const value_type& front() const { return order_.front(); }
  const value_type& back() const { return order_.back(); }
  const CopyList& list() const { return order_; }
  operator const CopyList&() const { return order_; }

  bool contains(const duplicateFile& copy) const { return members_.contains(&copy); }
  // How many of the group's copies are selected.
  int64_t countIn(const duplicates& group) const;

  // --- changing ---
  // Appends the copy unless it is already selected; answers whether it was added.
  bool push_back(value_type copy);
  void clear();
  const_iterator erase(const_iterator at);
  const_iterator erase(const_iterator first, const_iterator last);
  // Takes the copy out; answers whether it was selected.
  bool remove(const duplicateFile& copy);
  // Takes out every copy of the group (one pass, and none when it has no selected copy).
  void removeAllOf(const duplicates& group);
  // Takes out every copy for which pred holds, keeping the order of the rest.
  template <typename Pred>
  size_t removeIf(Pred pred) {
    size_t kept = 0, gone = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
      if (pred(order_[i])) {
        forget(*order_[i]);
        ++gone;
      } else {
        if (kept != i) order_[kept] = std::move(order_[i]);
        ++kept;
      }
    }
    order_.resize(kept);
    return gone;
  }
  // Puts `with` in the place of `copy` (nothing when copy is not selected or
  // with already is).
  void replace(const duplicateFile& copy, value_type with);
  void reserve(size_t n) {
    order_.reserve(n);
    members_.reserve(n);
  }

 private:
  template <typename It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void remember(const duplicateFile& copy);
  void forget(const duplicateFile& copy);

  // A group's count, with what its copy list looked like when it was counted:
  // a list that changed since (removal shortens groups) is counted again.
  // Copies carry the stamp of the count they were counted in, so that one a
  // group no longer lists leaves the group's new count alone.
  struct GroupCount {
    int64_t selected = 0;
    size_t copies = 0;
    const void* data = nullptr;
    uint64_t stamp = 0;
  };
  GroupCount* countOf(const duplicateFile& copy) const;

  CopyList order_;
  PointerSet members_;
  mutable std::unordered_map<const duplicates*, GroupCount> counts_;
  mutable uint64_t stamps_ = 0;
};

}  // namespace engine
