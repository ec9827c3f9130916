/*
 * Builds a ranking row from a server node, where absent keys keep their defaults, and forms its
 * display name.
 */
#include "data/Ranker.h"

#include "data/RecordFields.h"

Ranker* Ranker::generateByAmf(const orn::OrnASObject* object) {
    auto* ranker = new Ranker();
    ranker->autorelease();
    if (record_fields::isMissing(object)) return ranker;
    record_fields::readInt(object, "score", ranker->score);
    record_fields::readInt(object, "rank", ranker->rank);
    record_fields::readInt(object, "level", ranker->level);
    record_fields::readText(object, "name", ranker->name);
    record_fields::readText(object, "server", ranker->server);
    return ranker;
}

std::string Ranker::getShowName() const {
    // Without this exit a row with no server would show as "_Ann" instead of "Ann".
    if (server.empty()) return name;
    return server + "_" + name;
}
