#pragma once
// The urgent mission of a race: its counter and reward. Until its panel is built, Create makes none
// and the race runs as a level without a mission (every mission event of the race is dropped).
struct UrgentTaskTemplate;
enum class UrgentTaskType;

class UrgentTaskPanel {
public:
    static UrgentTaskPanel* Create(UrgentTaskTemplate* row);
    // How often Create was asked in this process, for tests of the race start.
    static inline int sCreateCalls = 0;
    void Excute(UrgentTaskType type) { (void)type; }
    void TakeRewards() {}
};
