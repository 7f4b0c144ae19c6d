// docs/behaviours.md is what `trapworks describe --all --markdown` writes: every behaviour's
// section on the page matches the program, and what no one has explained yet is listed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/cli.h"
#include "game.h"
#include "platform/reflect.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The page cut at its "### TYPE" headings: "" holds everything before the first one.
std::map<std::string, std::string> sections(const std::string& page) {
    std::map<std::string, std::string> out;
    std::string current;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("### ", 0) == 0) current = line.substr(4);
        // A group heading belongs to no behaviour.
        if (line.rfind("## ", 0) == 0) continue;
        out[current] += line + "\n";
    }
    // Blank lines at a section's end depend on what follows it, not on the behaviour.
    for (auto& [type, text] : out)
        while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0) text.pop_back();
    return out;
}

TEST(BehaviourReference, TheCommittedPageMatchesTheProgram) {
    std::ifstream in(std::string(TRAP_SOURCE_DIR) + "/docs/behaviours.md");
    ASSERT_TRUE(in)
        << "docs/behaviours.md is missing: trapworks describe --all --markdown > docs/behaviours.md";
    std::stringstream committed;
    committed << in.rdbuf();
    std::ostringstream written;
    writeBehaviourReference(written);

    const auto page = sections(committed.str());
    const auto now = sections(written.str());
    const std::string fix = "\n(rewrite it: trapworks describe --all --markdown > docs/behaviours.md)";
    // A behaviour registered after the page was last written is reported, not failed, so a
    // branch that adds one keeps passing until the page is rewritten with its meanings.
    std::vector<std::string> notOnPage;
    for (const auto& [type, text] : now) {
        auto it = page.find(type);
        if (it == page.end()) {
            notOnPage.push_back(type);
            continue;
        }
        EXPECT_EQ(it->second, text) << "the section of " << (type.empty() ? "the page's head" : type)
                                    << " is stale" << fix;
    }
    for (const auto& [type, text] : page)
        EXPECT_TRUE(now.count(type)) << type << " is on the page but no longer registered" << fix;
    for (const auto& type : notOnPage)
        std::cout << "[ reference ] " << type << " is not on docs/behaviours.md yet" << fix << "\n";
}

// Every behaviour, field (private ones too: describe shows them) and method says what it means;
// a new one without a meaning is named here.
TEST(BehaviourReference, EveryBehaviourFieldAndMethodHasAMeaning) {
    Registry registry;
    registerGameBehaviours(registry);
    std::vector<std::string> gaps;
    for (const auto& name : registry.names()) {
        const TypeInfo& type = *registry.find(name);
        if (type.meaning.empty()) gaps.push_back(name);
        for (const auto& f : type.fields)
            if (f.meaning.empty()) gaps.push_back(name + "." + f.name);
        for (const auto& m : type.methods)
            if (m.meaning.empty()) gaps.push_back(name + "." + m.name + "()");
    }
    std::string missing;
    for (const auto& g : gaps) missing += "\n  " + g;
    EXPECT_TRUE(gaps.empty()) << "no meaning written (a t.means line after the registration):" << missing;
    // The page shows each behaviour's meaning under its heading, and a gap as a gap, so an author
    // reading it knows what is missing.
    std::ostringstream written;
    writeBehaviourReference(written);
    for (const auto& name : registry.names()) {
        const std::string& meaning = registry.find(name)->meaning;
        const std::string expected =
            "### " + name + "\n\n" + (meaning.empty() ? "(no meaning written)" : meaning) + "\n";
        EXPECT_NE(written.str().find(expected), std::string::npos) << expected;
    }
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
