#pragma once

#include <string>

class CustomerLayer;
class HelloWorld;

// The running main scene, or null.
HelloWorld* runningMainScene();
// The screen made by name at the pages' touch priority (-301000) and pushed onto the main scene's page
// container; null when either is missing.
CustomerLayer* pushOnPageContainer(const std::string& className, bool animated);
// Plays "open.wav".
void playOpenSound();
