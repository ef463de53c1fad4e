// The game's shell on a real engine without a window: the SQLite store in a
// temporary folder (seen through a recorder of every write and flush), the
// game's assets, null audio and renderer observed call by call, and a
// platform that records message boxes and opened links.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/globals.h"
#include "bridge/host_call.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/pugixml/plist_reader.h"
#include "engine/platform/sqlite/sqlite_store.h"

namespace numberzoo::testing {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/nz-app-test-XXXXXX";
        if (::mkdtemp(pattern)) path_ = pattern;
    }
    ~TempDir() {
        if (path_.empty()) return;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((storePath() + suffix).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string storePath() const { return path_ + "/settings.sqlite"; }

private:
    std::string path_;
};

// Forwards to the real store and keeps "key=value" for each write and
// "flush" for each flush, in order.
class RecordingStore : public engine::KeyValueStore {
public:
    explicit RecordingStore(std::unique_ptr<engine::KeyValueStore> inner) : inner_(std::move(inner)) {}

    int getInteger(const std::string& k) override { return inner_->getInteger(k); }
    float getFloat(const std::string& k) override { return inner_->getFloat(k); }
    bool getBool(const std::string& k) override { return inner_->getBool(k); }
    std::string getString(const std::string& k) override { return inner_->getString(k); }

    void setInteger(const std::string& k, int v) override { inner_->setInteger(k, v); wrote(k, std::to_string(v)); }
    void setFloat(const std::string& k, float v) override {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        inner_->setFloat(k, v);
        wrote(k, text);
    }
    void setBool(const std::string& k, bool v) override { inner_->setBool(k, v); wrote(k, v ? "true" : "false"); }
    void setString(const std::string& k, const std::string& v) override { inner_->setString(k, v); wrote(k, v); }
    void flush() override {
        inner_->flush();
        log.push_back("flush");
    }
    std::vector<engine::StoreEntry> entries() override { return inner_->entries(); }

    engine::KeyValueStore& inner() { return *inner_; }

    // The writes alone, in order.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const auto& l : log) {
            if (l != "flush") out.push_back(l);
        }
        return out;
    }
    // True when every write is followed at once by a flush.
    bool everyWriteFlushed() const {
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i] != "flush" && (i + 1 == log.size() || log[i + 1] != "flush")) return false;
        }
        return true;
    }

    // The writes, grouped by the flush that commits them.
    std::vector<std::vector<std::string>> transactions() const {
        std::vector<std::vector<std::string>> out(1);
        for (const auto& l : log) {
            if (l == "flush") {
                out.emplace_back();
            } else {
                out.back().push_back(l);
            }
        }
        out.pop_back();  // after the last flush: nothing, or writes not committed
        return out;
    }

    std::vector<std::string> log;
    // Runs after each write: another user of the file acting meanwhile.
    std::function<void(const std::string& key)> afterWrite;

private:
    void wrote(const std::string& k, const std::string& v) {
        log.push_back(k + "=" + v);
        if (afterWrite) afterWrite(k);
    }
    std::unique_ptr<engine::KeyValueStore> inner_;
};

class RecordingServices : public engine::PlatformServices {
public:
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    void messageBox(const std::string& title, const std::string& text) override {
        boxes.push_back(title + "|" + text);
    }
    engine::ValueMap loadPropertyList(const std::string& path) override {
        return engine::loadPlistDictionary(path)->map();
    }
    std::vector<std::string> opened;
    std::vector<std::string> boxes;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        eng_ = std::make_unique<engine::Engine>();
        eng_->files().setSearchPaths({NZ_ASSET_DIR});
        auto recording = std::make_unique<RecordingStore>(engine::openSqliteStore(dir_.storePath()));
        store = recording.get();
        eng_->setStore(std::move(recording));
        auto recordingServices = std::make_unique<RecordingServices>();
        services = recordingServices.get();
        eng_->setServices(std::move(recordingServices));
        eng_->audio().setObserver([this](const engine::AudioCall& c) { audio.push_back(c); });
        setHostCallObserver([this](const HostCall& c) { hostCalls.push_back(c); });
        oldSink_ = engine::setLogSink([this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
        oldLevel_ = engine::logLevel();
        engine::setLogLevel(engine::LogLevel::Debug);

        music = 1;
        effects = 1;
        Which_Type_Game = 0;
        My_ScreenSize = engine::Size(0, 0);
        GlobalSizeX = GlobalSizeY = 0;
        ScalePixels = 100.0f;
        IsScaleWithAnimation = false;
    }

    void TearDown() override {
        setHostCallObserver(nullptr);
        eng_->sceneManager().purge();
        eng_.reset();
        engine::setLogSink(oldSink_);
        engine::setLogLevel(oldLevel_);
    }

    engine::Engine& eng() { return *eng_; }
    engine::SceneManager& scenes() { return eng_->sceneManager(); }
    const TempDir& dir() const { return dir_; }

    // Launch, then one frame so that the first scene is running.
    void launch() {
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        eng_->tick();
    }
    void advance(double seconds) {
        for (long i = std::lround(seconds * 60.0); i > 0; --i) eng_->tick();
    }

    // Calls to the audio engine named `call`, in order.
    std::vector<engine::AudioCall> audioCalls(const std::string& call) const {
        std::vector<engine::AudioCall> out;
        for (const auto& c : audio) {
            if (c.call == call) out.push_back(c);
        }
        return out;
    }
    bool logged(const std::string& line) const {
        for (const auto& l : logLines) {
            if (l == line) return true;
        }
        return false;
    }

    GameApplication app;
    RecordingStore* store = nullptr;
    RecordingServices* services = nullptr;
    std::vector<engine::AudioCall> audio;
    std::vector<HostCall> hostCalls;
    std::vector<std::string> logLines;

private:
    TempDir dir_;
    std::unique_ptr<engine::Engine> eng_;
    engine::LogSink oldSink_;
    engine::LogLevel oldLevel_ = engine::LogLevel::Info;
};

}  // namespace numberzoo::testing
