// The command line as a user meets it: the real program, its exit status,
// what it prints, and what it leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/process.h"

namespace fs = std::filesystem;
using numberzoo::testing::fileExists;
using numberzoo::testing::Finished;
using numberzoo::testing::makeTempDir;
using numberzoo::testing::readFile;
using numberzoo::testing::runWith;

namespace {

// Runs the built program as a child process and judges it from outside, by exit status, output,
// log text and the files left in a scratch folder. Refused command lines must stop before a log or
// settings file is opened; accepted ones play a short script or run until a signal ends them. The
// expected usage text comes from the program's own --help, and the README's option list is
// compared with it. VoiceLookup plants unreadable sound files and reads from the load errors which
// folder each voice was taken from.
std::string helpText() {
    // Kept after the first use, since every run starts a new process.
    static const std::string text = runWith({"--help"}).out;
    return text;
}

// Without a line break, find gives npos and the whole text is returned.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// The arguments are added after a --store option that every case shares.
struct BadCase {
    std::vector<std::string> args;
    std::string reason;  // part of the one-line reason
};

TEST(CommandLine, BadOptionsExit2WithOneLineAndTheUsageAndStartNothing) {
    // Guards the comparisons below: if --help printed nothing, an error without any usage text
    // would match it.
    ASSERT_EQ(firstLine(helpText()).rfind("usage: numberzoo", 0), 0u) << helpText();
    // Several cases sit right at a limit: 18446744073709551616 is 2^64, one more than 64 bits
    // hold, and the long language code has 17 letters. In the last case 12 bytes come before the
    // 100000 letters, which makes 100012; the first 64 bytes are shown, those 12 and 52 letters,
    // with the two control bytes written as escapes.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"play"}, "unknown option: play"},
        {{"--window"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "800"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "10x10"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "1280x960x"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "-800x600"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", " 800x600"}, "--window needs WIDTHxHEIGHT"},
        {{"--window=99999x600"}, "--window needs WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "1.5"}, "--seed needs a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number below 2^64"},
        {{"--lang", "../../etc"}, "--lang needs a language code"},
        {{"--lang", "fr/../../x"}, "--lang needs a language code"},
        {{"--lang", ""}, "--lang needs a language code"},
        {{"--lang", "abcdefghijklmnopq"}, "--lang needs a language code"},
        {{"--lang", "-fr"}, "--lang needs a language code"},
        {{"--lang=.."}, "--lang needs a language code"},
        {{"--log-level", "loud"}, "--log-level needs debug, info, warning or error"},
        {{"--store"}, "--store needs a value"},
        {{"--store", "--fullscreen"}, "--store needs a value"},
        {{"--assets", "/nonexistent/numberzoo"}, "--assets /nonexistent/numberzoo is not a folder"},
        {{"--store-url", "http://example.org/numberzoo"}, "--store-url needs an https:// or appstream:// address"},
        {{"--store-url", "appstream://numberzoo"}, "--store-url needs an https:// or appstream:// address"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--script", "script.txt"}, "--script needs --headless"},
        {{"--headless", "--log", "/nonexistent/dir/log.txt"}, "--log /nonexistent/dir/log.txt cannot be written"},
        // Every log is checked before any is opened: kept.log keeps its text.
        {{"--headless", "--log", "kept.log", "--audio-log", "/nonexistent/dir/a.jsonl"},
         "--audio-log /nonexistent/dir/a.jsonl cannot be written"},
        {{"--headless", "--log", "kept.log", "--host-log", "."}, "--host-log . is a folder"},
        {{"--headless", "--log", "kept.log", "--audio-log", "./kept.log"}, "--log and --audio-log name the same file"},
        {{"--headless", "--script", "kept.txt", "--host-log", "kept.txt"}, "--script and --host-log name the same file"},
        // A word from the command line is repeated cut short, its control bytes escaped.
        {{"--bogus\x01\x1b[2J" + std::string(100000, 'a')},
         "unknown option: --bogus\\x01\\x1b[2J" + std::string(52, 'a') + "... (100012 bytes)"},
    };
    const std::string dir = makeTempDir();
    const std::string store = dir + "/settings.sqlite";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(dir + "/kept.log") << "kept\n";
    std::ofstream(dir + "/kept.txt") << "wait 0.1\n";
    for (const BadCase& c : cases) {
        std::vector<std::string> args = {"--store", store};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.empty() ? std::string() : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // XDG_DATA_HOME moves the default settings into the scratch folder, where their absence
        // can be checked. Running in dir makes names such as kept.log refer to the files written
        // above. A run still going after 15 seconds is killed and reports -1.
        const Finished f = runWith(args, {"XDG_DATA_HOME=" + dir + "/data"}, dir, 0, 15);
        EXPECT_EQ(f.status, 2);
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the prefix.
        EXPECT_EQ(firstLine(f.err).rfind("numberzoo: ", 0), 0u) << f.err;
        EXPECT_NE(firstLine(f.err).find(c.reason), std::string::npos) << f.err;
        EXPECT_EQ(f.err.substr(f.err.find('\n') + 1), helpText()) << "one line of reason, then the usage";
        EXPECT_EQ(f.out, "");
        EXPECT_FALSE(fileExists(store)) << "no settings opened";
        EXPECT_FALSE(fileExists(dir + "/data")) << "no default settings opened either";
        // Holds for the 100012-byte word too, so a huge argument cannot flood the terminal.
        EXPECT_LT(firstLine(f.err).size(), 200u);
    }
    // Opening a log for writing could have emptied or extended the file, so unchanged text shows
    // that the refusal came first.
    EXPECT_EQ(readFile(dir + "/kept.log"), "kept\n");
    EXPECT_EQ(readFile(dir + "/kept.txt"), "wait 0.1\n");
    fs::remove_all(dir);
}

// A script that is no file to read stops the run with one line, before any
// log or settings file is opened.
TEST(CommandLine, AScriptThatCannotBeReadExits2BeforeAnythingIsOpened) {
    const std::string dir = makeTempDir();
    fs::create_directories(dir + "/folder");
    std::ofstream(dir + "/kept.log") << "kept\n";
    // The whole error output is compared here, with no program name in front and no usage after
    // it, unlike a bad option. The last name has 9 + 1000 = 1009 bytes, of which 256 are shown:
    // the first 9, with the control byte escaped, and 247 letters.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"folder", "folder: is a folder, not a script"},
        {"missing.txt", "missing.txt: cannot be read"},
        {"nowhere/\x7f" + std::string(1000, 'x'), "nowhere/\\x7f" + std::string(247, 'x') + "... (1009 bytes): cannot be read"},
    };
    for (const auto& [script, line] : cases) {
        // Cut to 20 characters to keep the 1009-byte name out of the failure message.
        SCOPED_TRACE(script.substr(0, 20));
        const Finished f = runWith({"--headless", "--script", script, "--log", "kept.log", "--store", "s.sqlite"}, {}, dir,
                                   0, 15);
        EXPECT_EQ(f.status, 2);
        EXPECT_EQ(f.err, line + "\n");
        EXPECT_EQ(readFile(dir + "/kept.log"), "kept\n");
        EXPECT_FALSE(fileExists(dir + "/s.sqlite"));
    }
    fs::remove_all(dir);
}

// A named pipe nobody writes to is an empty script, not a run stuck before
// it starts; an empty script plays nothing and ends.
TEST(CommandLine, APipeWithoutAWriterIsAnEmptyScript) {
    const std::string dir = makeTempDir();
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    // A plain open of a pipe for reading waits until somebody opens it for writing. If the program
    // did that, the time limit would end the run with status -1.
    const Finished f = runWith({"--headless", "--script", "pipe", "--store", "s.sqlite"}, {}, dir, 0, 15);
    EXPECT_EQ(f.status, 0) << f.err;
    fs::remove_all(dir);
}

TEST(CommandLine, HelpAndVersionPrintAndStop) {
    for (const char* flag : {"--help", "-h"}) {
        // The second option would open a full-screen window if help did not stop the program
        // first.
        const Finished f = runWith({flag, "--fullscreen"}, {}, "/tmp", 0, 15);
        EXPECT_EQ(f.status, 0) << flag;
        EXPECT_EQ(f.out, helpText()) << flag;
        EXPECT_EQ(f.err, "") << flag;
    }
    const Finished v = runWith({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "numberzoo " NZ_VERSION "\n");
}

// The README's option list, the --help text and the parser must agree: every
// option named in one is in the other and is taken with the value shown.
TEST(CommandLine, EveryOptionTheReadmeNamesIsListedAndAccepted) {
    const std::string readme = readFile(NZ_SOURCE_DIR "/README.md");
    const size_t start = readme.find("## Options");
    ASSERT_NE(start, std::string::npos);
    // Takes the first fenced block after the heading; the 3 added to open steps over the opening
    // backticks.
    const size_t open = readme.find("```", start), close = readme.find("```", open + 3);
    ASSERT_NE(close, std::string::npos);
    std::istringstream block(readme.substr(open + 3, close - open - 3));

    const std::string dir = makeTempDir();
    { std::ofstream(dir + "/script.txt") << "wait 0.1\n"; }
    // Stands in for the README's value words with values the parser accepts: the script and the
    // asset folder exist, for instance. A word not listed here is passed on as written.
    const std::map<std::string, std::string> placeholders = {
        {"PATH", dir + "/s.sqlite"}, {"DIR", NZ_ASSET_DIR}, {"N", "7"},
        {"URL", "https://example.org/numberzoo"}, {"FILE", dir + "/script.txt"}, {"F", dir + "/out.txt"}};

    std::set<std::string> readmeOptions;
    std::string line;
    while (std::getline(block, line)) {
        if (line.rfind("numberzoo", 0) != 0) continue;
        // Two spaces part the command from its description. A line without them is taken whole.
        const std::string command = line.substr(0, line.find("  "));
        std::vector<std::string> tokens;
        std::istringstream in(command);
        // Drops the brackets around optional parts, so "[--seed N]" gives "--seed" and "N".
        for (std::string t; in >> t;) tokens.push_back(std::regex_replace(t, std::regex("[\\[\\]]"), ""));
        std::vector<std::string> args;
        // Starts at 1 because the first word is the program's name.
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i].rfind("--", 0) != 0) continue;
            readmeOptions.insert(tokens[i]);
            args.push_back(tokens[i]);
            // A following word that does not begin with two dashes is this option's value.
            if (i + 1 < tokens.size() && tokens[i + 1].rfind("--", 0) != 0) {
                const auto p = placeholders.find(tokens[i + 1]);
                args.push_back(p == placeholders.end() ? tokens[i + 1] : p->second);
            }
        }
        // A trailing unknown option: the parser reports it only when it took
        // everything before it.
        args.push_back("--zzz");
        const Finished f = runWith(args, {}, dir, 0, 15);
        EXPECT_EQ(firstLine(f.err), "numberzoo: unknown option: --zzz") << command;
    }
    // A floor for the comparison below, which would also hold if both lists came out empty.
    EXPECT_GE(readmeOptions.size(), 15u);

    std::set<std::string> helpOptions;
    // The option must follow white space or the start of the text, so dashes inside a word do not
    // count. The second group leaves out that leading space.
    const std::regex option("(^|\\s)(--[a-z-]+)");
    // Needs a name of its own: the regex iterators point into the string, and the temporary
    // returned by helpText() would be gone after the first loop statement.
    const std::string help = helpText();
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        helpOptions.insert((*it)[2]);
    EXPECT_EQ(readmeOptions, helpOptions);
    fs::remove_all(dir);
}

TEST(CommandLine, LogLevelAndStoreUrlDoWhatTheySay) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/script.txt") << "wait 1\ntap 65 710\nwait 0.5\n";  // the rating star
    // Returns the error output, where the log goes in these runs. Being headless, a run logs the
    // link it would open and starts no browser.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--script", "script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Finished f = runWith(args, {}, dir);
        EXPECT_EQ(f.status, 0) << f.err;
        return f.err;
    };
    const std::string debug = run({"--log-level", "debug"});
    EXPECT_NE(debug.find("[debug] assets: "), std::string::npos) << debug;
    EXPECT_NE(debug.find("open link (unattended, not opened): appstream://org.numberzoo.NumberZoo"), std::string::npos) << debug;
    // No log level is given, so this also shows that the default one leaves debug lines out.
    const std::string info = run({"--store-url=https://example.org/rate-us"});
    EXPECT_EQ(info.find("[debug]"), std::string::npos) << info;
    EXPECT_NE(info.find("[info] open link (unattended, not opened): https://example.org/rate-us"), std::string::npos) << info;
    // The same tap still happens, but its link is logged as info and is filtered out, which leaves
    // the output empty.
    EXPECT_EQ(run({"--log-level", "error"}), "");
    fs::remove_all(dir);
}

// A tree of the real assets, linked, in which some voices are our own
// unreadable files: the audio backend names each file it could not load, so
// the log tells which folder every voice came from.
class VoiceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        assets_ = dir_ + "/assets";
        fs::create_directories(assets_ + "/lang/xx_YY");
        fs::create_directories(assets_ + "/lang/xx");
        // The folder lang and the second number are left out so that the tree can hold its own.
        // Writing the junk file through a link would overwrite the real asset.
        for (const auto& entry : fs::directory_iterator(NZ_ASSET_DIR)) {
            const std::string name = entry.path().filename();
            if (name == "lang" || name == "Number_Vocal_2.mp3") continue;
            fs::create_symlink(entry.path(), assets_ + "/" + name);
        }
        // Each step of the search has one voice it must supply: the title is in both language
        // folders, number 1 in xx but not in xx_YY, and number 2 in neither, so it comes from the
        // top folder. The real title and number 1 are linked there and load without an error.
        for (const char* junk : {"/lang/xx_YY/zindletitle.mp3", "/lang/xx/zindletitle.mp3",
                                 "/lang/xx/Number_Vocal_1.mp3", "/Number_Vocal_2.mp3"})
            std::ofstream(assets_ + junk) << "not a sound";
        // The menu speaks its title at once; Learn Numbers speaks 1, and 2 after "next"
        // (which answers 1.5 s after a number).
        std::ofstream(dir_ + "/script.txt") << "wait 0.1\ntap 900 660\nwait 3.5\ntap 642 150\nwait 0.8\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The voice files the run could not load, relative to the asset tree.
    std::vector<std::string> unloadable(const std::vector<std::string>& extra, const std::vector<std::string>& env) {
        // What is drawn is not this test's: the compositor draws it at a tenth of OpenGL's CPU.
        std::vector<std::string> args = {"--headless", "--script", "script.txt", "--store", "s.sqlite",
                                         "--log", "log.txt", "--assets", assets_, "--renderer", "software"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Finished f = runWith(args, env, dir_);
        EXPECT_EQ(f.status, 0) << f.err;
        log_ = readFile(dir_ + "/log.txt");
        std::vector<std::string> files;
        // The first group is the path below the asset tree, such as lang/xx/Number_Vocal_1.mp3.
        // Other sounds that fail to load are not matched.
        const std::regex cannot("cannot load sound " + assets_ + "/(\\S*(Number_Vocal_\\d+|zindletitle)\\.mp3)");
        // Matches come in the order of the log, so the list also tells in which order the voices
        // were tried.
        for (auto it = std::sregex_iterator(log_.begin(), log_.end(), cannot); it != std::sregex_iterator(); ++it)
            files.push_back((*it)[1]);
        return files;
    }

    // log_ keeps the text of the latest run for further checks and for failure messages.
    std::string dir_, assets_, log_;
};

// An entry with nothing after the equals sign makes runWith remove the variable, so the locale of
// the machine running the tests has no effect.
const std::vector<std::string> kCleanLocale = {"LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE="};

// runWith applies entries in order, so the removals must come first; placed last, LANG= would wipe
// out the LANG just set.
std::vector<std::string> withLocale(std::vector<std::string> set) {
    std::vector<std::string> env = kCleanLocale;
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

TEST_F(VoiceLookup, FullLocaleThenLanguageThenEnglishFileByFile) {
    const std::vector<std::string> fromEachFolder = {"lang/xx_YY/zindletitle.mp3", "lang/xx/Number_Vocal_1.mp3",
                                                     "Number_Vocal_2.mp3"};
    // The environment asks for French here, so the result also shows that --lang wins over it.
    EXPECT_EQ(unloadable({"--lang", "xx_YY"}, withLocale({"LANG=fr_FR.UTF-8"})), fromEachFolder) << log_;
    EXPECT_NE(log_.find("voices: xx_YY"), std::string::npos);
    // The encoding after the dot is not part of the folder name and has to be dropped.
    EXPECT_EQ(unloadable({}, withLocale({"LANG=xx_YY.UTF-8"})), fromEachFolder) << log_;
    // LC_ALL wins over LANG, and the modifier after the @ is dropped along with the encoding.
    EXPECT_EQ(unloadable({}, withLocale({"LANG=fr_FR.UTF-8", "LC_ALL=xx_YY.UTF-8@euro"})), fromEachFolder) << log_;
    EXPECT_EQ(unloadable({"--lang=xx-YY"}, kCleanLocale),
              (std::vector<std::string>{"lang/xx/zindletitle.mp3", "lang/xx/Number_Vocal_1.mp3", "Number_Vocal_2.mp3"}))
        << "a hyphenated locale falls back to its language: " << log_;
}

TEST_F(VoiceLookup, EnglishWhenNothingElseIsAskedOrTheEnvironmentIsUnusable) {
    // In the last environment LC_ALL=POSIX wins over a LANG that does have a folder, so the search
    // must not move on to LANG. The one before it tries to climb out of the asset tree with a
    // path.
    for (const std::vector<std::string>& env :
         {kCleanLocale, withLocale({"LANG=C.UTF-8"}), withLocale({"LANG=../../etc/passwd"}),
          withLocale({"LC_ALL=POSIX", "LANG=xx_YY.UTF-8"})}) {
        SCOPED_TRACE(env.back());
        // One junk file is all that can fail here: the title and number 1 come from the top
        // folder, where they are the real sounds.
        EXPECT_EQ(unloadable({}, env), std::vector<std::string>{"Number_Vocal_2.mp3"}) << log_;
        EXPECT_NE(log_.find("voices: en"), std::string::npos) << log_;
    }
    EXPECT_EQ(unloadable({"--lang", "en"}, withLocale({"LANG=xx_YY.UTF-8"})), std::vector<std::string>{"Number_Vocal_2.mp3"});
}

TEST(CommandLine, WindowedRunKeepsSettingsInTheUserDataFolderAndQuitsOnTerm) {
    const std::string dir = makeTempDir();
    // SIGTERM is sent after 1.5 seconds. Left to its default action it would give 128 + 15 = 143,
    // so status 0 means that the program caught it and shut down by itself.
    const Finished f = runWith({"--window", "800x600", "--log", "log.txt"},
                               {"XDG_DATA_HOME=" + dir + "/data", "HOME=" + dir}, dir, 1.5, 30);
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_TRUE(fileExists(dir + "/data/NumberZoo/NumberZoo/settings.sqlite"));
    EXPECT_NE(readFile(dir + "/log.txt").find("window 800x600"), std::string::npos) << readFile(dir + "/log.txt");

    // The seed is 2^64 - 1, the largest one accepted, next to the 2^64 that is refused as a bad
    // option. A new folder, data2, keeps the settings written by the first run out of the check.
    const Finished custom = runWith({"--store", "mine.sqlite", "--seed=18446744073709551615"},
                                    {"XDG_DATA_HOME=" + dir + "/data2", "HOME=" + dir}, dir, 1.5, 30);
    EXPECT_EQ(custom.status, 0) << custom.err;
    EXPECT_TRUE(fileExists(dir + "/mine.sqlite"));
    EXPECT_FALSE(fileExists(dir + "/data2/NumberZoo")) << "--store replaces the default";
    fs::remove_all(dir);
}

// A headless run has no window to close: SIGTERM and SIGINT end it between
// two frames, with status 0 as at the end of its script, and the store is
// flushed and closed (SQLite folds its journal back into the file and
// removes it only on a clean close).
TEST(CommandLine, HeadlessRunEndsCleanlyOnTermAndInterrupt) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string dir = makeTempDir();
        // The store is written before the long wait, so there is a change to be folded into the
        // file when the signal arrives. The wait keeps the script from ending first.
        std::ofstream(dir + "/long.txt") << "wait 1.0\nhost ScaleMyView 0.5\nstore set Tick int 7\nwait 100000\n";
        const Finished f = runWith({"--headless", "--script", "long.txt", "--store", "s.sqlite", "--log", "log.txt"},
                                   {}, dir, 2.0, 30, signal);
        EXPECT_EQ(f.status, 0) << f.err;
        // Status 0 is also what a finished script gives, so it is this log line that shows the
        // signal ended the run.
        EXPECT_NE(readFile(dir + "/log.txt").find("headless run ended by signal " + std::to_string(signal)),
                  std::string::npos);
        EXPECT_TRUE(fileExists(dir + "/s.sqlite"));
        EXPECT_FALSE(fileExists(dir + "/s.sqlite-wal")) << "the store was not closed";
        fs::remove_all(dir);
    }
}

}  // namespace
