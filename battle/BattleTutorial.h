#pragma once

// What the battle reads of the tutorial director. The default is no tutorial at all.
class BattleTutorial {
public:
    virtual ~BattleTutorial() = default;
    // The director's step 0 counts as in the tutorial.
    virtual bool inTutorial() const { return false; }
    virtual int step() const { return 9999; }
    // The move timer stands still while set.
    virtual bool timerPaused() const { return false; }
    // A demonstration drag runs: the player's touches are ignored.
    virtual bool demonstration() const { return false; }
    // The demonstration drag has ended.
    virtual void endDemonstration() {}
    virtual void showNextStep() {}

    // The director in use (never null); null restores the default.
    static BattleTutorial* current();
    static void install(BattleTutorial* tutorial);
};
