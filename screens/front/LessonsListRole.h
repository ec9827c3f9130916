#pragma once

// What the settings tab asks of the lessons list ("SelectTutoView", made through app/ScreenFactory):
// type 0 is the list as a page pushed on the settings tab, type 1 the panel after a lesson.
class LessonsListRole {
public:
    virtual ~LessonsListRole() = default;
    virtual void initWithType(int type) = 0;
};
