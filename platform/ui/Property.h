// Control properties that tell the session when they change.
//
// A control's browser properties are plain-looking members (label->Caption =
// "x"; edit->Width += 10; combo->Items.push_back(...)). Each write goes
// through one of these wrappers, which tells the current session the address
// that changed; after an event the session describes only the controls that
// hold those addresses instead of every control of every form. Reads cost
// nothing and convert to the value's own type.
//
// A write that changes nothing tells nobody. Mutable access to a text's or
// list's contents (a non-const iterator, operator[]) counts as a change.
#pragma once

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ui {

// The browser-visible value at where is about to change. Any thread: the
// current session hears of it; with none, every session checks all its
// controls at its next answer.
void noteChange(const void* where) noexcept;
// A control is about to join or leave the tree the browser holds: the
// current session walks every form at its next answer (with none, every
// session does).
void noteShapeChange() noexcept;
// How many changes were noted with no current session so far.
unsigned long long unattributedChanges() noexcept;

// A scalar property: numbers, flags, enumerations, colours.
template <class T>
class Prop {
 public:
  using value_type = T;
  constexpr Prop() = default;
  // Explicit, so that cond ? prop : 0 reads the value.
  constexpr explicit Prop(const T& value) : value_(value) {}
  Prop(const Prop&) = default;
  Prop& operator=(const Prop& other) { return set(other.value_); }
  Prop& operator=(const T& value) { return set(value); }

  operator const T&() const noexcept { return value_; }  // NOLINT
  const T& get() const noexcept { return value_; }

  template <class U>
  Prop& operator+=(const U& d) {
    return set(static_cast<T>(value_ + d));
  }
  template <class U>
  Prop& operator-=(const U& d) {
    return set(static_cast<T>(value_ - d));
  }
  template <class U>
  Prop& operator*=(const U& d) {
    return set(static_cast<T>(value_ * d));
  }
  template <class U>
  Prop& operator/=(const U& d) {
    return set(static_cast<T>(value_ / d));
  }
  Prop& operator++() { return set(static_cast<T>(value_ + 1)); }
  Prop& operator--() { return set(static_cast<T>(value_ - 1)); }
  T operator++(int) {
    T old = value_;
    set(static_cast<T>(value_ + 1));
    return old;
  }
  T operator--(int) {
    T old = value_;
    set(static_cast<T>(value_ - 1));
    return old;
  }

 private:
  Prop& set(const T& value) {
    if (!(value_ == value)) {
      noteChange(this);
      value_ = value;
    }
    return *this;
  }
  T value_{};
};

// A text property; reads as the std::string it holds.
class TextProp {
 public:
  using value_type = std::string;
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  using iterator = std::string::iterator;
  static constexpr size_type npos = std::string::npos;

  TextProp() = default;
  explicit TextProp(std::string value) : value_(std::move(value)) {}
  explicit TextProp(std::string_view value) : value_(value) {}
  // Implicit, so that cond ? prop : "text" reads as before.
  TextProp(const char* value) : value_(value) {}  // NOLINT
  TextProp(const TextProp&) = default;
  TextProp& operator=(const TextProp& other) { return assign(other.value_); }
  TextProp& operator=(std::string&& value) {
    if (value_ != value) {
      noteChange(this);
      value_ = std::move(value);
    }
    return *this;
  }
  TextProp& operator=(const std::string& value) { return assign(value); }
  TextProp& operator=(std::string_view value) { return assign(value); }
  TextProp& operator=(const char* value) { return assign(std::string_view(value)); }
  TextProp& operator=(char c) { return assign(std::string_view(&c, 1)); }

  operator const std::string&() const noexcept { return value_; }  // NOLINT
  operator std::string_view() const noexcept { return value_; }    // NOLINT
  const std::string& str() const noexcept { return value_; }

  // Reading.
  bool empty() const noexcept { return value_.empty(); }
  size_type size() const noexcept { return value_.size(); }
  size_type length() const noexcept { return value_.size(); }
  const char* c_str() const noexcept { return value_.c_str(); }
  const char* data() const noexcept { return value_.data(); }
  char operator[](size_type i) const { return value_[i]; }
  char at(size_type i) const { return value_.at(i); }
  char front() const { return value_.front(); }
  char back() const { return value_.back(); }
  const_iterator begin() const noexcept { return value_.begin(); }
  const_iterator end() const noexcept { return value_.end(); }
  const_iterator cbegin() const noexcept { return value_.cbegin(); }
  const_iterator cend() const noexcept { return value_.cend(); }
  std::string substr(size_type pos = 0, size_type n = npos) const { return value_.substr(pos, n); }
  template <class... A>
  size_type find(A&&... a) const {
    return value_.find(std::forward<A>(a)...);
  }
  template <class... A>
  size_type rfind(A&&... a) const {
    return value_.rfind(std::forward<A>(a)...);
  }
  template <class... A>
  size_type find_first_of(A&&... a) const {
    return value_.find_first_of(std::forward<A>(a)...);
  }
  template <class... A>
  size_type find_last_of(A&&... a) const {
    return value_.find_last_of(std::forward<A>(a)...);
  }
  template <class... A>
  size_type find_first_not_of(A&&... a) const {
    return value_.find_first_not_of(std::forward<A>(a)...);
  }
  template <class... A>
  size_type find_last_not_of(A&&... a) const {
    return value_.find_last_not_of(std::forward<A>(a)...);
  }
  template <class... A>
  int compare(A&&... a) const {
    return value_.compare(std::forward<A>(a)...);
  }
  bool starts_with(std::string_view s) const noexcept { return value_.starts_with(s); }
  bool starts_with(char c) const noexcept { return value_.starts_with(c); }
  bool ends_with(std::string_view s) const noexcept { return value_.ends_with(s); }
  bool ends_with(char c) const noexcept { return value_.ends_with(c); }

  // Writing.
  TextProp& operator+=(std::string_view s) {
    if (!s.empty()) noteChange(this), value_ += s;
    return *this;
  }
  TextProp& operator+=(const std::string& s) { return *this += std::string_view(s); }
  TextProp& operator+=(const char* s) { return *this += std::string_view(s); }
  TextProp& operator+=(char c) {
    noteChange(this);
    value_ += c;
    return *this;
  }
  template <class... A>
  TextProp& append(A&&... a) {
    noteChange(this);
    value_.append(std::forward<A>(a)...);
    return *this;
  }
  void push_back(char c) { *this += c; }
  void pop_back() {
    noteChange(this);
    value_.pop_back();
  }
  void clear() {
    if (!value_.empty()) noteChange(this), value_.clear();
  }
  template <class... A>
  TextProp& assign(A&&... a) {
    std::string next;
    next.assign(std::forward<A>(a)...);
    return *this = std::move(next);
  }
  template <class... A>
  TextProp& erase(A&&... a) {
    noteChange(this);
    value_.erase(std::forward<A>(a)...);
    return *this;
  }
  template <class... A>
  TextProp& insert(A&&... a) {
    noteChange(this);
    value_.insert(std::forward<A>(a)...);
    return *this;
  }
  template <class... A>
  TextProp& replace(A&&... a) {
    noteChange(this);
    value_.replace(std::forward<A>(a)...);
    return *this;
  }
  void resize(size_type n, char c = '\0') {
    if (n != value_.size()) noteChange(this), value_.resize(n, c);
  }
  void reserve(size_type n) { value_.reserve(n); }
  // Mutable access to the contents; counts as a change.
  std::string& edit() {
    noteChange(this);
    return value_;
  }

  friend bool operator==(const TextProp& a, std::string_view b) noexcept { return a.value_ == b; }
  friend std::strong_ordering operator<=>(const TextProp& a, std::string_view b) noexcept {
    return std::string_view(a.value_) <=> b;
  }
  friend std::string operator+(const TextProp& a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a.value_).append(b);
  }
  friend std::string operator+(std::string_view a, const TextProp& b) {
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a).append(b.value_);
  }
  friend std::string operator+(const TextProp& a, const TextProp& b) { return a.value_ + b.value_; }
  friend std::string operator+(const TextProp& a, const std::string& b) { return a.value_ + b; }
  friend std::string operator+(const std::string& a, const TextProp& b) { return a + b.value_; }
  friend std::string operator+(std::string&& a, const TextProp& b) {
    return std::move(a) + b.value_;
  }
  friend std::string operator+(const TextProp& a, const char* b) { return a.value_ + b; }
  friend std::string operator+(const char* a, const TextProp& b) { return a + b.value_; }
  friend std::string operator+(const TextProp& a, char b) { return a.value_ + b; }
  friend std::string operator+(char a, const TextProp& b) { return a + b.value_; }
  friend std::ostream& operator<<(std::ostream& out, const TextProp& t);

 private:
  TextProp& assign(std::string_view value) {
    if (value_ != value) {
      noteChange(this);
      value_.assign(value.data(), value.size());
    }
    return *this;
  }
  std::string value_;
};

// A list of texts (items, CSS classes); reads as the vector it holds.
class ListProp {
 public:
  using value_type = std::string;
  using vector_type = std::vector<std::string>;
  using size_type = vector_type::size_type;
  using const_iterator = vector_type::const_iterator;
  using iterator = vector_type::iterator;

  ListProp() = default;
  explicit ListProp(vector_type value) : value_(std::move(value)) {}
  ListProp(const ListProp&) = default;
  ListProp& operator=(const ListProp& other) { return *this = vector_type(other.value_); }
  ListProp& operator=(vector_type value) {
    if (value_ != value) {
      noteChange(this);
      value_ = std::move(value);
    }
    return *this;
  }
  ListProp& operator=(std::initializer_list<std::string> value) {
    return *this = vector_type(value);
  }

  operator const vector_type&() const noexcept { return value_; }  // NOLINT
  const vector_type& get() const noexcept { return value_; }

  bool empty() const noexcept { return value_.empty(); }
  size_type size() const noexcept { return value_.size(); }
  const std::string& operator[](size_type i) const { return value_[i]; }
  // Mutable access to an item; counts as a change.
  std::string& operator[](size_type i) {
    noteChange(this);
    return value_[i];
  }
  const std::string& at(size_type i) const { return value_.at(i); }
  const std::string& front() const { return value_.front(); }
  const std::string& back() const { return value_.back(); }
  const_iterator begin() const noexcept { return value_.begin(); }
  const_iterator end() const noexcept { return value_.end(); }
  const_iterator cbegin() const noexcept { return value_.cbegin(); }
  const_iterator cend() const noexcept { return value_.cend(); }

  template <class... A>
  void push_back(A&&... a) {
    noteChange(this);
    value_.push_back(std::forward<A>(a)...);
  }
  template <class... A>
  std::string& emplace_back(A&&... a) {
    noteChange(this);
    return value_.emplace_back(std::forward<A>(a)...);
  }
  void pop_back() {
    noteChange(this);
    value_.pop_back();
  }
  void clear() {
    if (!value_.empty()) noteChange(this), value_.clear();
  }
  template <class... A>
  iterator erase(A&&... a) {
    noteChange(this);
    return value_.erase(std::forward<A>(a)...);
  }
  template <class... A>
  iterator insert(A&&... a) {
    noteChange(this);
    return value_.insert(std::forward<A>(a)...);
  }
  void resize(size_type n) {
    if (n != value_.size()) noteChange(this), value_.resize(n);
  }
  void reserve(size_type n) { value_.reserve(n); }
  // Mutable access to the contents; counts as a change.
  vector_type& edit() {
    noteChange(this);
    return value_;
  }

  friend bool operator==(const ListProp& a, const vector_type& b) { return a.value_ == b; }
  friend bool operator==(const ListProp& a, const ListProp& b) { return a.value_ == b.value_; }

 private:
  vector_type value_;
};

// Named texts (the browser scripts of a control's events).
class TextMapProp {
 public:
  using map_type = std::map<std::string, std::string>;
  using const_iterator = map_type::const_iterator;

  TextMapProp() = default;
  TextMapProp(const TextMapProp&) = default;
  TextMapProp& operator=(const TextMapProp& other) { return *this = map_type(other.value_); }
  TextMapProp& operator=(map_type value) {
    if (value_ != value) {
      noteChange(this);
      value_ = std::move(value);
    }
    return *this;
  }

  operator const map_type&() const noexcept { return value_; }  // NOLINT
  const map_type& get() const noexcept { return value_; }

  bool empty() const noexcept { return value_.empty(); }
  std::size_t size() const noexcept { return value_.size(); }
  const_iterator begin() const noexcept { return value_.begin(); }
  const_iterator end() const noexcept { return value_.end(); }
  const_iterator find(const std::string& key) const { return value_.find(key); }
  std::size_t count(const std::string& key) const { return value_.count(key); }
  bool contains(const std::string& key) const { return value_.contains(key); }
  const std::string& at(const std::string& key) const { return value_.at(key); }

  std::string& operator[](const std::string& key) {
    noteChange(this);
    return value_[key];
  }
  std::size_t erase(const std::string& key) {
    auto it = value_.find(key);
    if (it == value_.end()) return 0;
    noteChange(this);
    value_.erase(it);
    return 1;
  }
  void clear() {
    if (!value_.empty()) noteChange(this), value_.clear();
  }
  template <class... A>
  auto insert_or_assign(A&&... a) {
    noteChange(this);
    return value_.insert_or_assign(std::forward<A>(a)...);
  }
  template <class... A>
  auto emplace(A&&... a) {
    noteChange(this);
    return value_.emplace(std::forward<A>(a)...);
  }
  // Mutable access to the contents; counts as a change.
  map_type& edit() {
    noteChange(this);
    return value_;
  }

 private:
  map_type value_;
};

// A flag that decides whether a control is in the browser at all.
class ShapeFlag {
 public:
  using value_type = bool;
  constexpr ShapeFlag() = default;
  constexpr explicit ShapeFlag(bool value) : value_(value) {}
  ShapeFlag(const ShapeFlag&) = default;
  ShapeFlag& operator=(const ShapeFlag& other) { return *this = other.value_; }
  ShapeFlag& operator=(bool value) {
    if (value_ != value) {
      noteShapeChange();
      value_ = value;
    }
    return *this;
  }

  operator bool() const noexcept { return value_; }  // NOLINT
  bool get() const noexcept { return value_; }

 private:
  bool value_ = false;
};

// The value type a property member holds (int for Prop<int>, std::string
// for TextProp, the type itself for a plain member).
template <class M>
struct PropValueOf {
  using type = M;
};
template <class T>
struct PropValueOf<Prop<T>> {
  using type = T;
};
template <>
struct PropValueOf<ShapeFlag> {
  using type = bool;
};
template <>
struct PropValueOf<TextProp> {
  using type = std::string;
};
template <>
struct PropValueOf<ListProp> {
  using type = std::vector<std::string>;
};

}  // namespace ui
