/*
 * Reads a mail from an AMF node: first the part shared by named records, then the mail's own keys.
 */
#include "data/GameMail.h"

#include "data/RecordFields.h"

GameMail* GameMail::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* mail = new GameMail();
    // Autoreleased before any field is read, so a caller that keeps the mail must retain it.
    mail->autorelease();
    generateGameObjectByAmf(object, mail);
    record_fields::readInt(object, "read", mail->read);
    record_fields::readInt(object, "isHandle", mail->isHandle);
    record_fields::readInt(object, "sendTime", mail->sendTime);
    record_fields::readText(object, "sender", mail->sender);
    record_fields::readText(object, "receiver", mail->receiver);
    record_fields::readText(object, "title", mail->title);
    record_fields::readText(object, "message", mail->message);
    record_fields::readStringList(object, "visibleButtons", mail->visibleButtons);
    return mail;
}
