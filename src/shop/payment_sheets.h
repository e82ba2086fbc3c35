#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/global_state.h"
#include "native/identity.h"
#include "platform/native_bridge.h"
#include "session/session_services.h"

namespace felt {

// The checkout options text the host turns into Razorpay's options: name=value
// pairs joined by ",". Nothing when a value holds "," or "=", since it would
// add or change options; `refused` then names the field.
std::optional<std::string> razorpayCheckoutOptions(const RazorpaySheet& sheet,
                                                   std::string* refused = nullptr);

// The native payment sheets the shell launches itself, on Android only: the
// generic SDK payment and the Razorpay checkout with its key-and-order
// exchange. Off Android nothing is launched and no callback runs.
class PaymentSheets {
 public:
  using SendRequest = std::function<void(const Value& body)>;

  PaymentSheets(GlobalState& gt, NativeBridge& bridge, Identity& identity, LineSink& log,
                SendRequest sendReqRazorPayKey);

  void startPayForSDK_B_Pay(std::int64_t payType, const std::string& hashStr, const std::string& partnerIdStr,
                            const std::string& txtnIdStr, NativeCallback callback);

  // Once per run.
  void preloadRazorpaySdk();
  void reqRazorPayKey();
  // From client version "1.1.2" on: keeps the amount until the key answer
  // and asks for the key.
  void reqRazorPayOrderID(double amount);
  void startKZRazorpay(const std::string& razorpayKey, const std::string& merchantName,
                       const std::string& description, const std::string& image, const std::string& order_id,
                       const std::string& theme_color, const std::string& currency, const std::string& amount,
                       const std::string& prefill_email, const std::string& prefill_contact, bool useLogo,
                       NativeCallback callback);
  void startKZRazorpay(RazorpaySheet sheet);

 private:
  bool call(const char* method, std::vector<NativeArg> args);

  GlobalState& gt_;
  NativeBridge& bridge_;
  Identity& identity_;
  LineSink& log_;
  SendRequest sendReqRazorPayKey_;
};

}  // namespace felt
