/*
 * Test screen whose four overridden view hooks append lines to a journal owned by the test, so
 * several probes sharing one journal show the order of their hooks.
 */
#pragma once

#include <string>
#include <vector>

#include "ui/kit/CustomerLayer.h"

namespace kit_test {

// A screen that writes its view hooks into a shared journal as "name:hook".
class Probe : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(Probe)
    static Probe* make(const std::string& name, std::vector<std::string>* journal, int priority = -301000) {
        Probe* probe = create(priority);
        probe->name = name;
        probe->journal = journal;
        return probe;
    }
    void cViewWillAppear() override { note("will-appear"); }
    void cViewDidAppear() override { note("did-appear"); }
    void cViewWillDisAppear() override { note("will-disappear"); }
    void cViewDidDisappear() override { note("did-disappear"); }

    std::string name;
    // Not owned: the vector must outlive the probe, and null turns recording off.
    std::vector<std::string>* journal = nullptr;

private:
    void note(const char* hook) {
        if (journal) journal->push_back(name + ":" + hook);
    }
};

}  // namespace kit_test
