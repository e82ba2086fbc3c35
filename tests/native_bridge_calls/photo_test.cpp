/*
 * Drives Photo against a scripted Android host and checks which host calls it makes, with which
 * arguments, and when it runs the caller's callback. Camera prepares a successful answer for the
 * photo methods, so a call missing from the host's record was held back by Photo. The permission
 * tests play the host's part: they fire the request's callback with a "permission,result" text,
 * run a frame, then look at the toasts, the callback count and the next request. The last test
 * uses no host and places a sprite from an image file.
 */
#include "native/photo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "native_bridge_calls/phone.h"

namespace felt {
namespace {

using test::activity;
using test::Phone;
using test::sdk;

struct Camera : Phone {
  explicit Camera(TargetPlatform platform = TargetPlatform::Android) : Phone(platform) {
    for (const char* method :
         {"doCustomHead", "openSysAlbum", "uploadImage", "setCameraHeadCallback", "setAlbumHeadCallback",
          "setUploadImageCallback", "cameraPhotoAndUpload", "openSysAlbumAndUpload", "uploadPhoto"}) {
      host.answer(activity(method), NativeResult{true, {}});
    }
  }
  // Runs every host-reaching call once.
  void callAll() {
    photo.doCustomHead("u", "secret-token", 1);
    photo.openSysAlbum("u", "secret-token", 1);
    photo.uploadImage("f", "u", "secret-token", 1);
    photo.setCameraHeadCallback([](const std::string&) {});
    photo.cameraPhotoAndUpload(
        "u", "p", [](const std::string&) {}, 80, 300, 300);
    photo.openSysAlbumAndUpload(
        "u", "p", [](const std::string&) {}, 80, 300, 300);
    photo.uploadPhoto("f", "u", "p", 7);
  }
  // Permission and version queries are left out, so the total depends on photo actions alone,
  // however often a gate asks the host something.
  std::size_t photoCalls() const {
    std::size_t n = 0;
    for (const auto& c : host.calls())
      n += c.methodName != "checkPermission" && c.methodName != "getClientVersion";
    return n;
  }

  // Built after the Phone base and destroyed before it, so the host, log and state passed in here
  // outlive it. Later changes to gt still count: a test sets gt.clientVersion after construction
  // and the version gate follows it.
  Photo photo{gt, host, identity, permissions, log, Photo::Ui{toast(), &Phone::tip}};
  int calledBack = 0;
  // The returned function keeps a bare pointer to this Camera and must not run once the Camera is
  // destroyed.
  std::function<void()> callback() {
    return [this] { ++calledBack; };
  }
};

TEST(UploadParam, EntriesAreKeyUnderscoreValueCommaAndNonTablesGiveNothing) {
  Value one = Value::table();
  one.set("uid", 5);
  EXPECT_EQ(getUploadParam(one), "uid_5,");
  Value two = Value::table();
  // Pairs come out in the order they were set, not sorted by key, and the last one keeps its
  // trailing comma.
  two.set("uid", 5);
  two.set("type", "kyc");
  EXPECT_EQ(getUploadParam(two), "uid_5,type_kyc,");
  EXPECT_EQ(getUploadParam(Value::table()), "");
  EXPECT_EQ(getUploadParam(Value("uid=5")), "");
  EXPECT_EQ(getUploadParam(Value()), "");
}

TEST(PhotoCalls, CameraUploadDefaultsTheNameAndTakesOnlyABooleanAsSaveOnly) {
  Camera c;
  // The number 1 in the save-only place is not a boolean, so it is sent as false, not converted to
  // true. With no name given, the first argument becomes kzPhoto.jpg.
  c.photo.cameraPhotoAndUpload(
      "https://up/x", "uid_5,", [](const std::string&) {}, 80, 640, 480, Value(1));
  c.photo.cameraPhotoAndUpload(
      "https://up/x", "uid_5,", [](const std::string&) {}, 80, 640, 480, Value(true), Value("doc.jpg"));
  const auto calls = c.host.callsTo(activity("cameraPhotoAndUpload"));
  ASSERT_EQ(calls.size(), 2u);
  const auto& a = calls[0].args;
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0].asText(), "kzPhoto.jpg");
  EXPECT_EQ(a[1].asText(), "https://up/x");
  EXPECT_EQ(a[2].asText(), "uid_5,");
  // The callback travels as the fourth argument, between the upload parameter and the three
  // numbers, so the host side depends on this order.
  EXPECT_EQ(a[3].kind(), NativeArg::Kind::Callback);
  EXPECT_EQ(a[4].asInteger(), 80);
  EXPECT_EQ(a[5].asInteger(), 640);
  EXPECT_EQ(a[6].asInteger(), 480);
  EXPECT_EQ(a[7].kind(), NativeArg::Kind::Boolean);
  EXPECT_FALSE(a[7].asBool());
  EXPECT_EQ(calls[1].args[0].asText(), "doc.jpg");
  EXPECT_TRUE(calls[1].args[7].asBool());
}

TEST(PhotoCalls, GatedCallsNeedVersionOneOneZeroAndNothingReachesAHostOffAndroid) {
  Camera old;
  // One step below the gate at 1.1.0. Of the seven calls in callAll, the two camera/album uploads
  // and uploadPhoto are dropped, which leaves 7 - 3 = 4.
  old.gt.clientVersion = "1.0.9";
  old.callAll();
  // The avatar calls and the callback registration have no gate.
  EXPECT_EQ(old.photoCalls(), 4u);
  EXPECT_EQ(old.asked(activity("cameraPhotoAndUpload")), 0u);
  EXPECT_EQ(old.asked(activity("uploadPhoto")), 0u);

  Camera current;
  current.callAll();
  EXPECT_EQ(current.photoCalls(), 7u);
  // callAll passes this text as the token of three calls, so its absence shows that their
  // arguments are not logged in full.
  EXPECT_FALSE(current.log.contains("secret-token"));

  // Here even the ungated calls stay away from the host, and the two permission flows neither ask
  // for anything nor run their callback.
  for (TargetPlatform platform : {TargetPlatform::IPhone, TargetPlatform::Linux}) {
    Camera elsewhere(platform);
    elsewhere.callAll();
    elsewhere.photo.cameraPhoto(elsewhere.callback());
    elsewhere.photo.openSysPhotoAlbum(elsewhere.callback());
    EXPECT_TRUE(elsewhere.host.calls().empty());
    EXPECT_EQ(elsewhere.calledBack, 0);
  }
}

TEST(PhotoCalls, AnEmptyCallbackRegistersNothing) {
  Camera c;
  c.photo.setUploadImageCallback(NativeCallback());
  c.photo.setCameraHeadCallback(NativeCallback());
  EXPECT_TRUE(c.host.calls().empty());
}

TEST(CameraPhoto, BothPermissionsGrantedCallsBackAtOnce) {
  Camera c;
  c.granted[kCameraPermission] = true;
  c.granted[kWriteStoragePermission] = true;
  c.photo.cameraPhoto(c.callback());
  // No frame() is needed: with both permissions held the callback runs inside cameraPhoto itself.
  EXPECT_EQ(c.calledBack, 1);
}

TEST(CameraPhoto, ARefusedCameraToastsAndNeverCallsBack) {
  Camera c;
  c.photo.cameraPhoto(c.callback());
  ASSERT_EQ(c.asked(sdk("requestCameraPermission")), 1u);
  // The answer is the permission name, a comma and a result code; -1 is a refusal. It ends the
  // flow, so the storage permission is not requested afterwards.
  c.host.fireCallback(sdk("requestCameraPermission"), "android.permission.CAMERA,-1");
  c.frame();
  EXPECT_EQ(c.toasts, std::vector<std::string>{"tip:NeedCameraOpen"});
  EXPECT_EQ(c.calledBack, 0);
  EXPECT_EQ(c.asked(sdk("requestWriteStoragePermission")), 0u);
}

TEST(CameraPhoto, AGrantedCameraGoesOnToTheStoragePermissionBeforeCallingBack) {
  Camera c;
  c.photo.cameraPhoto(c.callback());
  // Granted before the answers are fired, so the first answer below is ignored for naming another
  // permission and not for lack of the grant.
  c.granted[kCameraPermission] = true;
  // An answer about another permission is not this request's answer.
  c.host.fireCallback(sdk("requestCameraPermission"), "android.permission.RECORD_AUDIO,0");
  c.frame();
  EXPECT_EQ(c.asked(sdk("requestWriteStoragePermission")), 0u);
  c.host.fireCallback(sdk("requestCameraPermission"), "android.permission.CAMERA,0");
  c.frame();
  ASSERT_EQ(c.asked(sdk("requestWriteStoragePermission")), 1u);
  // The camera grant alone is not enough; the callback waits for the second answer.
  EXPECT_EQ(c.calledBack, 0);
  c.granted[kWriteStoragePermission] = true;
  c.host.fireCallback(sdk("requestWriteStoragePermission"), "android.permission.WRITE_EXTERNAL_STORAGE,0");
  c.frame();
  EXPECT_EQ(c.calledBack, 1);
  EXPECT_TRUE(c.toasts.empty());
}

TEST(AlbumPhoto, NeedsOnlyTheStoragePermissionAndToastsARefusal) {
  Camera c;
  c.photo.openSysPhotoAlbum(c.callback());
  EXPECT_EQ(c.asked(sdk("requestCameraPermission")), 0u);
  // A result of 2 counts as a refusal just as -1 does for the camera; the grants in these tests
  // use 0.
  c.host.fireCallback(sdk("requestWriteStoragePermission"), "android.permission.WRITE_EXTERNAL_STORAGE,2");
  c.frame();
  EXPECT_EQ(c.toasts, std::vector<std::string>{"tip:NeedWriteFile"});
  EXPECT_EQ(c.calledBack, 0);

  // With the permission now held, the second call succeeds at once, without a new answer or frame.
  // The count of 1 also shows that the refused first request did not call back late.
  c.granted[kWriteStoragePermission] = true;
  c.photo.openSysPhotoAlbum(c.callback());
  EXPECT_EQ(c.calledBack, 1);
}

TEST(AlbumPhoto, AnAnswerAfterThePhotoServiceIsGoneIsIgnored) {
  auto c = std::make_unique<Camera>();
  c->photo.openSysPhotoAlbum(c->callback());
  // Copied out before the reset, because the host that recorded the callback is destroyed together
  // with the Camera.
  NativeCallback kept = c->host.callsTo(sdk("requestWriteStoragePermission"))[0].args[0].asCallback();
  c.reset();
  // Nothing is asserted after this: the test is that the call returns normally. Running the
  // caller's callback here would write to calledBack in a destroyed Camera.
  kept("android.permission.WRITE_EXTERNAL_STORAGE,0");
}

TEST(SpriteWithPath, PlacesTheImageAtTheWindowCentreAndAddsNothingForAMissingFile) {
  const std::string root =
      std::filesystem::path(FELT_SOURCE_DIR).string() + "/";
  test::TempDir dir;
  FileUtils files{root, dir.dir()};
  test::KeptLines log;
  Assets assets{files, log};
  GlobalState gt({1334, 750}, TargetPlatform::Linux);
  Node::Ptr parent = Node::create();
  Sprite::Ptr sprite = addSpriteWithPath(assets, gt, "res/images/ui/icon/icon_mask.png", parent);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getParent(), parent.get());
  // Half of the 1334 x 750 window size given to gt: 1334 / 2 = 667 and 750 / 2 = 375.
  EXPECT_EQ(sprite->getPosition(), (Vec2{667, 375}));
  EXPECT_EQ(addSpriteWithPath(assets, gt, "res/none.png", parent), nullptr);
  // Still the one child from the first call, so the failed load left no empty node behind.
  EXPECT_EQ(parent->getChildrenCount(), 1u);
}

}  // namespace
}  // namespace felt
