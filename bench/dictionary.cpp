// Inserting and looking up 10,000 text keys: the engine dictionary against a bare unordered_map.
// The configuration load of every table rests on the dictionary.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"

namespace {

// Times filling a fresh map with the same 10,000 keys and finding each one again, once per
// container. The keys run from 100000 to 169993 in steps of 7, so they are distinct and six
// characters long, and every lookup should hit. Both loops also build and destroy their container
// inside the timed pass.
std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    keys.reserve(10000);
    for (int i = 0; i < 10000; ++i) keys.push_back(std::to_string(100000 + i * 7));
    return keys;
}

void BM_DictionaryInsertLookup(benchmark::State& state) {
    engine::markMainThread();
    auto keys = makeKeys();
    auto* value = engine::Integer::create(1);
    // One value stands behind all keys, so the loop creates no value objects; this reference keeps
    // it alive until the release after the loop.
    value->retain();
    for (auto _ : state) {
        auto* dict = new engine::Dictionary();
        for (const auto& key : keys) dict->setObject(value, key);
        long hits = 0;
        for (const auto& key : keys) hits += dict->objectForKey(key) != nullptr;
        benchmark::DoNotOptimize(hits);
        dict->release();
    }
    value->release();
    engine::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_DictionaryInsertLookup);

void BM_UnorderedMapInsertLookup(benchmark::State& state) {
    auto keys = makeKeys();
    int value = 1;
    for (auto _ : state) {
        std::unordered_map<std::string, int*> map;
        for (const auto& key : keys) map[key] = &value;
        long hits = 0;
        for (const auto& key : keys) hits += map.find(key) != map.end();
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_UnorderedMapInsertLookup);

}  // namespace
