// The streak effect: bright parts of the picture smeared into tinted light
// streaks along one direction, on top of the framework's shared features.
#pragma once

#include "fx/FXBase.h"

class KALO_Streak : public FXBase {
 public:
  KALO_Streak();
  ~KALO_Streak() override;
};
