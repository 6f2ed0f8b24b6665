#pragma once
// The theoretical-ion tables of a record. Every ion has a name, a charge, a formula (held as a
// Composition, charge hydrogens included) and an m/z; the matchers walk them by ion-type code
// in ascending m/z, then ascending name.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <vector>

#include "chemistry/composition.h"

namespace velmora {

struct IonEntry {
  Composition formula;
  double mz = 0.0;
};

// Charge -> value, ascending charge: a small sorted vector, since an ion exists at a handful of
// charges. The subset of the ordered-map interface the ion code uses.
template <class V>
class ChargeMap {
 public:
  using value_type = std::pair<int, V>;
  using allocator_type = std::pmr::polymorphic_allocator<value_type>;
  using iterator = typename std::pmr::vector<value_type>::iterator;
  using const_iterator = typename std::pmr::vector<value_type>::const_iterator;

  ChargeMap() = default;
  explicit ChargeMap(const allocator_type& a) : items_(a) {}
  ChargeMap(const ChargeMap& other, const allocator_type& a) : items_(other.items_, a) {}
  ChargeMap(ChargeMap&& other, const allocator_type& a) : items_(std::move(other.items_), a) {}
  ChargeMap(const ChargeMap&) = default;
  ChargeMap(ChargeMap&&) = default;
  ChargeMap& operator=(const ChargeMap&) = default;
  ChargeMap& operator=(ChargeMap&&) = default;

  V& operator[](int z) {
    auto it = lower(z);
    if (it == items_.end() || it->first != z) it = items_.insert(it, value_type{z, V{}});
    return it->second;
  }
  iterator find(int z) {
    auto it = lower(z);
    return it != items_.end() && it->first == z ? it : items_.end();
  }
  const_iterator find(int z) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), z,
                               [](const value_type& e, int key) { return e.first < key; });
    return it != items_.end() && it->first == z ? it : items_.end();
  }
  const V& at(int z) const {
    auto it = find(z);
    if (it == items_.end()) throw std::out_of_range("charge");
    return it->second;
  }
  size_t count(int z) const { return find(z) == items_.end() ? 0 : 1; }
  void reserve(size_t n) { items_.reserve(n); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  iterator lower(int z) {
    return std::lower_bound(items_.begin(), items_.end(), z,
                            [](const value_type& e, int key) { return e.first < key; });
  }
  std::pmr::vector<value_type> items_;
};

// Ion name -> charge -> formula and m/z (the formula and m/z tables of one family of ions).
// A record's tables take their memory from the record's arena (see SpectrumRecord), so the
// thousands of small nodes of one record cost no separate allocations and are freed at once.
using IonTable = std::pmr::map<std::string, ChargeMap<IonEntry>>;

struct TheoIon {
  double mz;
  std::string name;
  int charge;
};

// Ion-type code -> ions, walked in ascending m/z and name. Ions are appended while the
// generators run and put in walking order on first read; an ion entered twice under one code
// with the same m/z and name is kept once, with the charge written last.
struct TheoIonIndex {
  struct Family {
    std::vector<TheoIon> ions;
    bool sorted = true;
  };
  std::map<int, Family> families;

  void add(int code, double mz, const std::string& name, int charge) {
    add(families[code], mz, name, charge);
  }
  static void add(Family& f, double mz, const std::string& name, int charge) {
    f.ions.push_back({mz, name, charge});
    f.sorted = false;
  }
  const std::vector<TheoIon>& ions(int code);
  // The ions of a code as entered (or in walking order once ions() has sorted them), for
  // callers that put only their matches in walking order.
  const std::vector<TheoIon>& entered(int code) const;
};

inline const std::vector<TheoIon>& TheoIonIndex::entered(int code) const {
  static const std::vector<TheoIon> kNone;
  auto it = families.find(code);
  return it == families.end() ? kNone : it->second.ions;
}

inline const std::vector<TheoIon>& TheoIonIndex::ions(int code) {
  static const std::vector<TheoIon> kNone;
  auto it = families.find(code);
  if (it == families.end()) return kNone;
  Family& f = it->second;
  if (!f.sorted) {
    // Sort positions rather than ions; equal (m/z, name) keep their entry order, and the
    // entry written last gives the charge.
    std::vector<uint32_t> order(f.ions.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      const TheoIon& x = f.ions[a];
      const TheoIon& y = f.ions[b];
      if (x.mz != y.mz) return x.mz < y.mz;
      if (const int c = x.name.compare(y.name); c != 0) return c < 0;
      return a < b;
    });
    std::vector<TheoIon> unique;
    unique.reserve(f.ions.size());
    for (uint32_t i : order) {
      TheoIon& ion = f.ions[i];
      if (!unique.empty() && unique.back().mz == ion.mz && unique.back().name == ion.name)
        unique.back().charge = ion.charge;
      else
        unique.push_back(std::move(ion));
    }
    f.ions = std::move(unique);
    f.sorted = true;
  }
  return f.ions;
}

}  // namespace velmora
