#pragma once
// A Micro screen whose controls do nothing, for tests that watch only the messages.
#include "micro/message_intake.h"

namespace zov::test {

class QuietMicroScreen : public TMicroScreenOps {
 public:
  void SetComErrorVisible(bool) override {}
  void SetComErrorCaption(const QString&) override {}
  int ComErrorHelpContext() const override { return 0; }
  void SetComErrorHelpContext(int) override {}
  void SetCardControlsOn(bool) override {}
  void SetIndicator(Indicator, const QString&, const QString&) override {}
  void SetCheckingText(const QString&) override {}
  void ResetProcessPicture(int) override {}
  void SetCaption(const QString&) override {}
};

}  // namespace zov::test
