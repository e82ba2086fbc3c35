#pragma once

// The shell's services as the script host sees them. The app owns every
// service and fills this in; bindings reach it with contextOf(L). A service
// of a later issue joins as a member here and one line in the Shell.

#include <functional>
#include <memory>

namespace felt {
class CCGameSocket;
class CCManager;
class CCPackageDefine;
class MsgProbuf;
class NetManager;
class ProbufParseLib;
class ProtoCodec;
struct DevOptions;
struct SessionServices;
class Analytics;
class AppControl;
class Assets;
class ClientPackage;
class Clock;
class Director;
class ErrorTrap;
class EventBus;
class FileUtils;
class GoogleLocation;
class HttpClient;
class HttpFileDownLoadUtil;
class HttpJson;
class Identity;
class LanguageString;
class Log;
class NativeBridge;
class PaymentSheets;
class Permissions;
class Photo;
class Random;
class SavedLogin;
class ServiceConfigs;
class Social;
class Sound;
class Trace;
class UiContext;
class UserDefault;
struct GlobalState;
struct IconServices;
struct UpdateServices;
}  // namespace felt

namespace felt::script {

struct ScriptContext {
  GlobalState& gt;
  EventBus& bus;
  Log& log;
  ErrorTrap& errorTrap;
  Director& director;
  FileUtils& files;
  UserDefault& userDefault;
  Clock& clock;
  Trace& trace;
  NativeBridge& host;
  Assets& assets;
  HttpClient& http;
  UiContext& ui;
  Sound& sound;
  SavedLogin& savedLogin;
  Identity& identity;
  Analytics& analytics;
  Random& random;
  HttpJson& httpJson;
  // HttpFileDownLoadUtil's shared instance.
  HttpFileDownLoadUtil& downloads;
  IconServices& icons;
  Permissions& permissions;
  Photo& photo;
  Social& social;
  AppControl& appControl;
  const LanguageString& language;
  // Shared: the start-up scenes built from Lua keep it, as the app's do.
  std::shared_ptr<UpdateServices> updates;
  ClientPackage& clientPackage;
  // The connection and session, alive from start-up (the app's SessionStack).
  ProtoCodec& codec;
  MsgProbuf& probuf;
  ProbufParseLib& parseLib;
  CCPackageDefine& packageDefine;
  SessionServices& session;
  NetManager& net;
  CCManager& manager;
  std::function<std::shared_ptr<CCGameSocket>()> createGameSocket;
  const DevOptions& devOptions;
  // The back end's configurations, the payment sheets and the position report.
  ServiceConfigs& serviceConfigs;
  PaymentSheets& paymentSheets;
  GoogleLocation& location;
};

}  // namespace felt::script
