#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pvp/model/Model.h"

// The value kinds of the codec's collection families, each as (name in the family's function
// name, C++ type of an element or value); model objects are held through shared pointers. X is
// called as X(a, b, name, type): the two leading arguments are passed through, so that the map
// families can put their key kind there.
#define CODEC_VALUE_KINDS(X, a, b)                          \
    X(a, b, bool, bool)                                     \
    X(a, b, int, int)                                       \
    X(a, b, float, float)                                   \
    X(a, b, str, std::string)                               \
    X(a, b, GameObject, std::shared_ptr<model::GameObject>) \
    X(a, b, Player, std::shared_ptr<model::Player>)         \
    X(a, b, Command, std::shared_ptr<model::Command>)       \
    X(a, b, User, std::shared_ptr<model::User>)             \
    X(a, b, MethodOpts, std::shared_ptr<model::MethodOpts>) \
    X(a, b, Skills, std::shared_ptr<model::Skills>)         \
    X(a, b, PlayData, std::shared_ptr<model::PlayData>)     \
    X(a, b, GameError, std::shared_ptr<model::GameError>)

// The 48 map families, X(key name, key type, value name, value type): every key kind (bool, int,
// float, str) with every value kind.
#define CODEC_MAP_KINDS(X)             \
    CODEC_VALUE_KINDS(X, bool, bool)   \
    CODEC_VALUE_KINDS(X, int, int)     \
    CODEC_VALUE_KINDS(X, float, float) \
    CODEC_VALUE_KINDS(X, str, std::string)

// The message classes that have their own members (the plain GameObject is handled apart).
#define CODEC_MESSAGE_CLASSES(X) X(Player) X(Command) X(User) X(MethodOpts) X(Skills) X(PlayData) X(GameError)
