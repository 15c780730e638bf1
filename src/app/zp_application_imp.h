#pragma once
// The one place where a build picks the platform's bridge: the desktop one unless the build is made
// with MC_ANDROID_BRIDGE (cmake -DMC_ANDROID_BRIDGE=ON), which brings the Android one.
#if defined(MC_ANDROID_BRIDGE)
#include "app/zp_application_android_imp.h"
using ZPApplicationPlatformImp = ZPApplicationAndroidImp;
#else
#include "app/zp_application_standalone_imp.h"
using ZPApplicationPlatformImp = ZPApplicationStandaloneImp;
#endif

class ZPApplicationImp : public ZPApplicationPlatformImp {
public:
    ZPApplicationImp() = default;
};
