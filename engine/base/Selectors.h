#pragma once

#include "engine/base/Object.h"

namespace engine {

class Node;

// Member-function callbacks on engine objects, the way scheduled, menu and notification callbacks
// are named throughout the game.
using SEL_SCHEDULE = void (Object::*)(float);
using SEL_CallFunc = void (Object::*)();
using SEL_CallFuncN = void (Object::*)(Node*);
using SEL_CallFuncND = void (Object::*)(Node*, void*);
using SEL_CallFuncO = void (Object::*)(Object*);
using SEL_MenuHandler = void (Object::*)(Object*);

}  // namespace engine

#define schedule_selector(SEL) static_cast<engine::SEL_SCHEDULE>(&SEL)
#define callfunc_selector(SEL) static_cast<engine::SEL_CallFunc>(&SEL)
#define callfuncN_selector(SEL) static_cast<engine::SEL_CallFuncN>(&SEL)
#define callfuncND_selector(SEL) static_cast<engine::SEL_CallFuncND>(&SEL)
#define callfuncO_selector(SEL) static_cast<engine::SEL_CallFuncO>(&SEL)
#define menu_selector(SEL) static_cast<engine::SEL_MenuHandler>(&SEL)
