#pragma once

// Entry points the host calls back into, from any thread. Each queues its work for the main thread,
// where it posts its notification on the engine's notification centre at the next frame; nothing is
// posted on the host's thread. Null texts arrive as "".
//
// A device build wraps each in its JNI export (Java_com_quillfen_QuillfenJniHelper_<name>), which
// converts the Java texts to UTF-8 and calls these; those wrappers are not part of the desktop build.

// "nativeGetProductPriceSucc" with the text.
void nativeGetProductPriceSucc(const char* prices);
// "nativeGetFreeGoldSucc" with {"num": integer, "info": text}.
void nativeGetFreeGoldSucc(int num, const char* info);
// "nativeCallBuyGold" with {"type": integer, "pId", "purchaseData", "dataSignature": texts}.
void nativeCallBuyGold(int type, const char* pId, const char* purchaseData, const char* dataSignature);
// The given name, no object.
void naviteNotifyEvent(const char* name);
// The given name with an integer object.
void naviteNotifyEventWithObject(const char* name, int value);
// "thirdPartyNotifyEventStringValue" with {"event", "value"}.
void naviteNotifyEventWithString(const char* event, const char* value);
// Only a log line.
void nativeReEnterGame();
