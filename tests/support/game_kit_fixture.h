#pragma once
// The UI kit's fixture with what main adds above the kit: the world's component types, the platform on
// the application object and the result popups' presentation, for the panels, scenes and HUD pieces
// built on the kit.
#include "app/application_platform.h"
#include "results/results_presentation.h"
#include "support/installed_seams.h"
#include "ui/ui_kit_fixture.h"
#include "world/world_components.h"

namespace uikittest {

class GameKitTest : public UiKitTest {
protected:
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;
    testsupport::InstalledPresentation<ResultsPresentation> installedPresentation;

    void SetUp() override {
        UiKitTest::SetUp();
        RegisterWorldComponents(*res);
    }
};

}  // namespace uikittest
