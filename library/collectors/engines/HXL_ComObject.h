// Late-bound reads of component objects: the "Version" property of an engine's dispatch object,
// with the object created on a worker thread so that a slow or hanging server costs a bounded
// wait.
#pragma once
#ifdef _WIN32

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>
#include <vector>

namespace hxl {

// Initialises the component object library for the calling thread in a single-threaded
// apartment for its lifetime. A thread already initialised in another way (a multithreaded
// apartment) keeps it and is used as it is: only an initialisation made here is undone.
class TComApartment {
 public:
  TComApartment();
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;
  // Whether the thread can make component object calls (initialised here or before).
  bool Usable() const { return usable_; }

 private:
  bool usable_ = false;
  bool mine_ = false;
};

// Whether the program identifier names a class in the registry (its "CLSID" key), which the
// component library's own lookup of the identifier reads.
bool ProgIdRegistered(const std::string& progId);

// The dispatch interface of the running object of the program identifier's class, else of a new
// instance (in-process or local server); null when neither exists. The calling thread must have
// the component object library initialised. The caller releases the result.
IDispatch* GetComObject(const std::string& progId);

// The object's "Version" property as text; false, with `version` untouched, when it has none
// or it cannot be converted to text.
bool ReadVersionProperty(IDispatch* object, std::string& version);

// Reads the "Version" property of the first object that one of the program identifiers gives,
// in order, in an apartment of its own on a worker thread started by the constructor; Result
// waits for it until `timeoutMs` after the start. Several reads run side by side.
class TComVersionRead {
 public:
  explicit TComVersionRead(const std::vector<std::string>& progIds);
  // Empty when no object exists, it has no version, or the answer is later than the bound.
  std::string Result(DWORD timeoutMs);

 private:
  struct TState;
  std::shared_ptr<TState> state_;
  DWORD started_ = 0;
};

inline std::string ComObjectVersion(const std::vector<std::string>& progIds, DWORD timeoutMs) {
  return TComVersionRead(progIds).Result(timeoutMs);
}

}  // namespace hxl

#endif
