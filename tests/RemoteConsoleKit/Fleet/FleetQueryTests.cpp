#include <gtest/gtest.h>

#include "RemoteConsoleKit/Fleet/FleetQuery.h"

namespace vintrel {
namespace {

using Term = FleetQuery::Term;
using Metric = FleetQuery::Metric;
using Word = FleetQuery::Word;

TEST(FleetQuery, Words) {
    struct Case {
        std::string text;
        std::vector<Word> words;
    };
    const Case cases[] = {
        {"ab\"c d\"e", {{"abc de", true}}},
        {"", {}},
        {"  \t \n ", {}},
        {"\"\" \"\"", {}},
        {"a   b", {{"a", false}, {"b", false}}},
        {"x \"open ended  ", {{"x", false}, {"open ended  ", true}}},
        {"\"  \"", {}},
        {"a\u00a0b\u2003c", {{"a", false}, {"b", false}, {"c", false}}},  // Unicode white space separates
        {"caf\u00e9\r\nbar", {{"caf\u00e9", false}, {"bar", false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(FleetQuery::words(c.text), c.words) << c.text;
}

TEST(FleetQuery, Terms) {
    struct Case {
        std::string word;
        bool quoted;
        Term term;
    };
    const Case cases[] = {
        {"CPU>80", false, Term::above(Metric::cpu, 0.8)},
        {"cpu>80", false, Term::above(Metric::cpu, 0.8)},
        {"cpu>80%", false, Term::above(Metric::cpu, 0.8)},
        {"cpu>%80", false, Term::above(Metric::cpu, 0.8)},
        {"cpu>0", false, Term::above(Metric::cpu, 0)},
        {"cpu>100", false, Term::above(Metric::cpu, 1)},
        {"mem<50", false, Term::below(Metric::memory, 0.5)},
        {"memory<50", false, Term::below(Metric::memory, 0.5)},
        {"ram<50", false, Term::below(Metric::memory, 0.5)},
        {"disk>90.5", false, Term::above(Metric::disk, 0.905)},
        {"cpu>101", false, Term::textTerm("cpu>101")},
        {"cpu>-5", false, Term::textTerm("cpu>-5")},
        {"cpu>=80", false, Term::textTerm("cpu>=80")},
        {"cpu>", false, Term::textTerm("cpu>")},
        {"cpu>abc", false, Term::textTerm("cpu>abc")},
        {"cpu> 80", true, Term::textTerm("cpu> 80")},
        {"cpu>nan", false, Term::textTerm("cpu>nan")},
        {"port:3000", false, Term::portTerm(3000)},
        {"port:+80", false, Term::portTerm(80)},
        {"PORT:65535", false, Term::portTerm(65535)},
        {"port:0", false, Term::textTerm("port:0")},
        {"port:65536", false, Term::textTerm("port:65536")},
        {"port:-1", false, Term::textTerm("port:-1")},
        {"port:", false, Term::textTerm("port:")},
        {"port:abc", false, Term::textTerm("port:abc")},
        {"port:99999999999999999999999", false, Term::textTerm("port:99999999999999999999999")},
        {"group:home", false, Term::group("home", false)},
        {"GROUP:Home Lab", true, Term::group("Home Lab", true)},
        {"group:  home\t", true, Term::group("home", true)},
        {"group:", false, Term::textTerm("group:")},
        {"group:  ", true, Term::textTerm("group:  ")},
        {"group:none", false, Term::of(Term::Kind::ungrouped)},
        {"GROUP:NONE", false, Term::of(Term::Kind::ungrouped)},
        {"ungrouped", false, Term::of(Term::Kind::ungrouped)},
        {"Online", true, Term::of(Term::Kind::online)},
        {"offline", false, Term::of(Term::Kind::offline)},
        {"issues", false, Term::of(Term::Kind::attention)},
        {"Alerts", false, Term::of(Term::Kind::attention)},
        {"web", false, Term::textTerm("web")},
    };
    for (const auto& c : cases) EXPECT_EQ(FleetQuery::term(c.word, c.quoted), c.term) << c.word;
}

FleetQuery::Subject subject(std::string name, bool online = true) {
    FleetQuery::Subject s;
    s.name = std::move(name);
    s.isOnline = online;
    return s;
}

TEST(FleetQuery, Matching) {
    auto web = subject("Web Server");
    web.ports = {22, 3000};
    web.cpu = 1.0;
    web.memory = 0.4;
    web.group = "Home Lab";
    auto home = subject("Mini", false);
    home.group = "HOME";
    auto idle = subject("Studio");
    idle.cpu = 0.0;
    idle.hasIssue = true;
    const std::vector<FleetQuery::Subject> fleet{web, home, idle};

    struct Case {
        std::string query;
        std::vector<std::string> matched;
    };
    const Case cases[] = {
        {"", {"Web Server", "Mini", "Studio"}},
        {"  \"\"  ", {"Web Server", "Mini", "Studio"}},
        {"web port:3000 online", {"Web Server"}},
        {"WEB", {"Web Server"}},
        {"cpu>0", {"Web Server"}},
        {"cpu<100", {"Studio"}},  // 100 % is not below 100; no reading matches neither
        {"mem>30", {"Web Server"}},
        {"group:home", {"Web Server", "Mini"}},
        {"group:\"home\"", {"Mini"}},
        {"\"group:home\"", {"Mini"}},
        {"group:none", {"Studio"}},
        {"ungrouped", {"Studio"}},
        {"offline", {"Mini"}},
        {"attention", {"Studio"}},
        {"cpu > 80", {}},
        {"port:22 lab", {}},  // a text term looks at the name only
        {"\"eb se\"", {"Web Server"}},
    };
    for (const auto& c : cases) {
        const FleetQuery query(c.query);
        std::vector<std::string> matched;
        for (const auto& s : fleet) {
            if (query.matches(s)) matched.push_back(s.name);
        }
        EXPECT_EQ(matched, c.matched) << c.query;
    }
}

TEST(FleetQuery, EmptinessAndFilters) {
    EXPECT_TRUE(FleetQuery("").isEmpty());
    EXPECT_FALSE(FleetQuery("").isFilter());
    EXPECT_FALSE(FleetQuery("web studio").isFilter());
    EXPECT_TRUE(FleetQuery("web online").isFilter());
    EXPECT_EQ(FleetQuery("cpu>80").terms(), std::vector<Term>{Term::above(Metric::cpu, 0.8)});
    EXPECT_EQ(FleetQuery("cpu > 80").terms().size(), 3u);
    EXPECT_EQ(FleetQuery("CPU>80"), FleetQuery("cpu>80%"));
}

TEST(FleetQuery, CaseInsensitiveBeyondASCII) {
    auto s = subject("\u00c9COLE");                    // ÉCOLE, composed
    s.group = "Stra\u00dfe";                       // Straße
    EXPECT_TRUE(FleetQuery("e\u0301cole").matches(s));  // decomposed é
    EXPECT_TRUE(FleetQuery("group:\"STRASSE\"").matches(s));
    EXPECT_FALSE(FleetQuery("group:\"STRASS\"").matches(s));
}

}  // namespace
}  // namespace vintrel
