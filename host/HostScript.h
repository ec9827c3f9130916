#pragma once

#include <string>
#include <vector>

namespace rilo_host {

// One line of a script. A line with a leading time, "<seconds> <event>", applies at the first frame
// at or after that time: `tap X Y` (design points from the lower left), `back`, `background`,
// `foreground`. A line without one is a step that runs once the line before it has finished:
// the same events, and `await CLASS [FRAMES]`, `wait SECONDS`, `tab N`, `tap-item CLASS TAG`,
// `tap-cell CLASS ROW`, `tap-area ID`, `tap-chapter INDEX`, `notify NAME`, `stage NAME`,
// `lesson [STAGE]` and `battle`.
struct ScriptEvent {
    enum class Kind {
        Tap,
        Back,
        Background,
        Foreground,
        Await,
        Wait,
        Tab,
        TapItem,
        TapCell,
        TapArea,
        TapChapter,
        Notify,
        Stage,
        Lesson,
        Battle
    };
    bool timed = true;
    double at = 0;  // timed lines only
    Kind kind = Kind::Back;
    float x = 0, y = 0;
    std::string name;    // a class, notification or stage name
    int number = 0;      // a tab, tag, row, area id, chapter index or a lesson's last stage (0: none)
    long frames = 0;     // await's own bound; 0: the default
    double seconds = 0;  // wait
    int line = 0;        // in the file, from 1
    std::string text;    // the line as written, for the summary
};

// False with "line N: reason" for the first bad line; "#" starts a comment, blank lines are skipped.
// A script of timed lines only is ordered by time; once it has a step, lines keep the file's order.
bool parseHostScript(const std::string& source, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace rilo_host
