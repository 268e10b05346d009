#include "HXL_ComObject.h"

#include <objbase.h>
#include <oleauto.h>

#include <memory>

#include "HXL_Thread.h"
#include "Qorvex_Handles.h"
#include "Qorvex_Registry.h"
#include "Qorvex_Routines.h"
#include "Qorvex_SystemLibraries.h"

namespace hxl {

TComApartment::TComApartment() {
  const TOleAPI& ole = Ole();
  if (!ole.CoInitialize || !ole.CoUninitialize) return;  // no component library: nothing is usable
  const HRESULT hr = ole.CoInitialize(nullptr);
  mine_ = SUCCEEDED(hr);  // S_OK, or S_FALSE for a nested initialisation: both are undone
  usable_ = mine_ || hr == RPC_E_CHANGED_MODE;
}

TComApartment::~TComApartment() {
  if (mine_) Ole().CoUninitialize();
}

namespace {

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &w[0], n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}

}  // namespace

bool ProgIdRegistered(const std::string& progId) {
  if (progId.empty() || progId.find('\\') != std::string::npos) return false;
  TRegistry classes(HKEY_CLASSES_ROOT);
  return classes.KeyExists("\\" + progId + "\\CLSID");
}

IDispatch* GetComObject(const std::string& progId) {
  const TOleAPI& ole = Ole();
  const auto getActiveObject = OleAutomation().GetActiveObject;
  if (!ole.CLSIDFromProgID || !ole.CoCreateInstance) return nullptr;
  const std::wstring id = Wide(progId);
  CLSID clsid;
  if (id.empty() || FAILED(ole.CLSIDFromProgID(id.c_str(), &clsid))) return nullptr;
  IDispatch* dispatch = nullptr;
  IUnknown* running = nullptr;
  if (getActiveObject && SUCCEEDED(getActiveObject(clsid, nullptr, &running)) && running) {
    if (FAILED(running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) dispatch = nullptr;
    running->Release();
  }
  if (!dispatch &&
      FAILED(ole.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch))))
    dispatch = nullptr;
  return dispatch;
}

bool ReadVersionProperty(IDispatch* object, std::string& version) {
  const TOleAutomationAPI& automation = OleAutomation();
  if (!object || !automation.VariantInit || !automation.VariantClear || !automation.VariantChangeType ||
      !automation.SysStringLen)
    return false;
  OLECHAR name[] = L"Version";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  automation.VariantInit(&result);
  if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                            nullptr)))
    return false;
  bool ok = false;
  if (SUCCEEDED(automation.VariantChangeType(&result, &result, 0, VT_BSTR)) && V_VT(&result) == VT_BSTR) {
    const BSTR text = V_BSTR(&result);
    version = text ? WideToAnsi(text, automation.SysStringLen(text)) : std::string();
    ok = true;
  }
  automation.VariantClear(&result);
  return ok;
}

// What the caller and the worker share: the caller may stop waiting and leave before the worker.
struct TComVersionRead::TState {
  std::vector<std::string> progIds;
  std::string version;
  KernelHandle done;
  bool started = false;
};

TComVersionRead::TComVersionRead(const std::vector<std::string>& progIds)
    : state_(std::make_shared<TState>()), started_(GetTickCount()) {
  std::shared_ptr<TState> state = state_;
  // Starting the component library costs a first call far more than a look in the registry: where
  // no identifier names a class, there is no object to ask.
  for (const std::string& progId : progIds)
    if (ProgIdRegistered(progId)) state->progIds.push_back(progId);
  if (state->progIds.empty()) return;
  state->done.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!state->done) return;
  state->started = StartDetachedThread([state] {
    {
      TComApartment apartment;
      if (apartment.Usable()) {
        for (const std::string& progId : state->progIds) {
          IDispatch* object = GetComObject(progId);
          if (!object) continue;
          std::string version;
          if (ReadVersionProperty(object, version)) state->version = version;
          object->Release();
          break;
        }
      }
    }
    SetEvent(state->done.Get());
  });
}

std::string TComVersionRead::Result(DWORD timeoutMs) {
  if (!state_->started) return std::string();
  const DWORD spent = GetTickCount() - started_;
  const DWORD left = spent < timeoutMs ? timeoutMs - spent : 0;
  if (WaitForSingleObject(state_->done.Get(), left) != WAIT_OBJECT_0) return std::string();
  return state_->version;
}

}  // namespace hxl
