/*
 * Registers the development back end's routes on a server owned by the caller. Lookups return
 * fixed JSON, apart from the promotion's times, while uploads are written below the root directory
 * and answered with their path. The upload handler keeps a pointer to this object, which must
 * therefore outlive the server's use of the routes.
 */
#include "devserver/back_end.h"

#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace felt::devserver {

namespace {

constexpr const char* kJson = "application/json";

// The data is spliced in as it stands, so it must already be valid JSON: {"a":1} becomes
// {"code":"200","msg":"ok","data":{"a":1}}.
void answer(httplib::Response& res, const std::string& data) {
  res.set_content(R"({"code":"200","msg":"ok","data":)" + data + "}", kJson);
}

}  // namespace

BackEnd::BackEnd(std::string root, std::function<void(const std::string&)> note)
    : root_(std::move(root)), note_(std::move(note)) {}

void BackEnd::addRoutes(httplib::Server& server) {
  server.Get("/adminBackend/v1/customer/list", [](const httplib::Request&, httplib::Response& res) {
    answer(res, R"({"customer":"919812345678,919876501234"})");
  });
  server.Get("/adminBackend/v1/game/configTop", [](const httplib::Request&, httplib::Response& res) {
    // Read per request, so the promotion has always begun an hour ago and ends a day ahead,
    // however long the server runs.
    const auto now = static_cast<long long>(std::time(nullptr));
    answer(res, R"({"dataType":1,"data":{"starTime":)" + std::to_string(now - 3600) + R"(,"endTime":)" +
                    std::to_string(now + 86400) +
                    R"(,"config":[10,50,120,400,800,1500],"costList":[100,500,1000,3000,5000,8000]}})");
  });
  server.Post("/adminBackend/v2/channel/config", [](const httplib::Request&, httplib::Response& res) {
    answer(res, R"({"withdraw_status":0,"withdraw_type":1,"pay_type":13})");
  });
  const auto upload = [this](const httplib::Request& req, httplib::Response& res) {
    if (req.body.empty() || req.body.size() > kMaxUploadBytes) {
      res.status = 413;
      res.set_content(R"({"code":"413","msg":"empty or too large"})", kJson);
      return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(root_) / "uploads", ec);
    // The atomic increment gives simultaneous uploads different names, starting with
    // uploads/1.img; both upload routes share the count.
    const std::string name = "uploads/" + std::to_string(++uploads_) + ".img";
    std::ofstream(fs::path(root_) / name, std::ios::binary) << req.body;
    if (note_) note_("upload stored as " + name + " (" + std::to_string(req.body.size()) + " bytes)");
    answer(res, R"({"url":"/)" + name + R"("})");
  };
  server.Post(kGeolocatePath, [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kGeolocateAnswer, kJson);
  });
  server.Post("/adminBackend/v1/upload/img", upload);
  server.Post("/adminBackend/v2/upload/kyc", upload);
  // One byte above the handler's own limit, so a body of 4194305 bytes still reaches it and gets
  // the JSON refusal. The library rejects longer ones itself, on all routes of this server.
  server.set_payload_max_length(kMaxUploadBytes + 1);
}

}  // namespace felt::devserver
