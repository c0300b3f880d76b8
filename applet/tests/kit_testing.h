// Test-only: what every test of a window starts from: the kit offscreen (the
// harness makes the application on first use), the applet's application
// object when asked for, and at the end the modal-run checks: every scripted
// modal run has happened (a script left over is dropped, so that it cannot
// run in the next test), none came unscripted, and an end of the
// application's loop told here is spent.
// Usage: struct Fields : KitTest { ... };  or KitTest(KitTest::WithApp) for
// the applet's zApp (message boxes are then the kit's).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kit/app.h"
#include "platform/kit/harness.h"

class KitTest : public ::testing::Test {
 protected:
  using Harness = kit::test::Harness;
  enum AppObject { NoApp, WithApp };

  // unscripted: what a modal run nobody scripted is called in the failure.
  explicit KitTest(AppObject app = NoApp, std::string unscripted = "a modal run nobody expected")
      : wantApp_(app == WithApp), unscriptedText_(std::move(unscripted)) {}

  void SetUp() override {
    if (wantApp_) {
      app_ = std::make_unique<zApp>(nullptr, nullptr, "control", 5);
      zApp::setInstance(app_.get());
    }
    unscripted_ = h.unscriptedModals();
  }
  void TearDown() override {
    EXPECT_EQ(h.dropScripts(), 0) << "scripted modal runs that never came";
    EXPECT_EQ(h.unscriptedModals(), unscripted_) << unscriptedText_;
    if (app_) {
      zApp::setInstance(nullptr);
      app_.reset();
    }
    h.spendApplicationQuit();  // a main window ended here ends no later test's runs
  }

  // Modal runs nobody scripted since this test began: the harness counts
  // for the whole program, and some tests make such runs on purpose.
  int strayModals() const { return h.unscriptedModals() - unscripted_; }

  Harness& h = Harness::instance();
  std::unique_ptr<zApp> app_;
  int unscripted_ = 0;

 private:
  bool wantApp_;
  std::string unscriptedText_;
};
