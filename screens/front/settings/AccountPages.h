#pragma once

#include <initializer_list>
#include <string>

class CustomerLayer;
class cppCallback;
namespace orn {
class OrnASObject;
}

// What the account pages share: their requests carry texts only and all show the waiting view.
namespace account_pages {

// Pops the page from the screen that stacked it (animated), or removes it when nothing did.
void closePage(CustomerLayer* page);

// An argument array of the texts, in order.
orn::OrnASObject* textArguments(std::initializer_list<std::string> texts);
// Sends the action through the gateway with the flags (false, true, true); false (and a log line
// naming only the action) when there is no gateway.
bool send(const char* action, cppCallback* success, cppCallback* failure, orn::OrnASObject* arguments);
// The reply's text under `key`, or "" when it is absent or null.
std::string textOf(const orn::OrnASObject* reply, const char* key);

}  // namespace account_pages
