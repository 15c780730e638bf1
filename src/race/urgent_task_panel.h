#pragma once
// The level's urgent mission during the race: a banner at the start, then a thumbnail with the
// progress; the race forwards every counted event and, after a finished normal race, has it pay.
#include "data/tables/table_enums.h"
#include "engine/core/component.h"
#include "ui/panel_factory.h"

struct UrgentTaskTemplate;

class UrgentTaskPanel : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/UrgentTaskPanel";

    static UrgentTaskPanel* Create(UrgentTaskTemplate* row) { return factory(row); }

private:
    static UrgentTaskPanel* Build(UrgentTaskTemplate* row);

public:
    static inline PanelFactory<UrgentTaskPanel*(UrgentTaskTemplate*)> factory{&Build};

    void Init(UrgentTaskTemplate* row) { template_ = row; }
    void Excute(UrgentTaskType type) { (void)type; }
    void TakeRewards() {}

    UrgentTaskTemplate* template_ = nullptr;
};
