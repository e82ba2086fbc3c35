#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace felt::devserver {

// The channel back end of development runs, on the update server's port:
// the customer-service list, the shop promotion, the channel's payment and
// withdrawal configuration, and image uploads (stored under `root`/uploads/
// by a name of the server's own, never one the client sends). It also stands
// in for the geolocation service, so development runs call nothing outside.
class BackEnd {
 public:
  static constexpr std::size_t kMaxUploadBytes = 4 * 1024 * 1024;
  static constexpr const char* kGeolocatePath = "/geolocation/v1/geolocate";
  static constexpr const char* kGeolocateAnswer = R"({"location":{"lat":28.6,"lng":77.2},"accuracy":150})";

  BackEnd(std::string root, std::function<void(const std::string&)> note);
  void addRoutes(httplib::Server& server);

 private:
  std::string root_;
  std::function<void(const std::string&)> note_;
  std::atomic<int> uploads_{0};
};

}  // namespace felt::devserver
