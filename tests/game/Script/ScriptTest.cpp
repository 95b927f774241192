// The script language: tokens, compiling with its errors, running, and the
// game's module and commands (seen through the entities, properties and
// modules they reach).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/Messages/GameMessages.h"
#include "support/game/TestPlayers.h"
#include "support/game/TestPropertyBlock.h"
#include "game/Entities/PropertyKinds/Property_Rotate.h"
#include "game/Effects/VISFXManager.h"
#include "game/GameSystems/GameSystems.h"
#include "game/Script/GameScript.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/DiscFixture.h"
#include "qv/core/QVResource.h"
#include "support/TestIni.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVSceneManager.h"

namespace {


// An entity that records the messages it receives.
struct TestEntity : public GameEntity {
    std::vector<QVMessage*> copies;
    std::vector<int> ids;
    // Stays at 0 when no priority message came, which the priority table uses to mean "nothing
    // sent".
    unsigned int lastPriority = 0;
    void Message(QVMessage* m) override {
        ids.push_back(m->eType);
        // The cast is valid only because eType was compared first; other messages have no
        // m_priority.
        if (m->eType == MSG_ChangeTargetedPriority) lastPriority = ((MsgChangeTargetedPriority*)m)->m_priority;
    }
};

struct TestProperty : public Property {
    std::vector<int> ids;
    void Message(QVMessage* m) override { ids.push_back(m->eType); }
};

// A float variable "seen" for the scripts to set, registered while it lives.
struct SeenVariable : public ScriptVariable {
    ScriptManager* manager;
    explicit SeenVariable(ScriptManager* m)
        : ScriptVariable("seen", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr), manager(m) {
        // The manager is given this object's own address. That is why the destructor must take it
        // out again and why copying is deleted: a copy would deregister a variable it never
        // registered.
        manager->RegisterVariable(this);
    }
    ~SeenVariable() { manager->DeregisterVariable(this); }
    SeenVariable(const SeenVariable&) = delete;
    SeenVariable& operator=(const SeenVariable&) = delete;
};

class ScriptTest : public ::testing::Test {
protected:
    GameMessageStrings* strings = nullptr;
    ScriptManager* manager = nullptr;
    GameScript* game = nullptr;
    // They get the ids 10 to 13 in chunk 0, so a script writes 10 for entities[0]. Id 14 and above
    // is free for tests that add their own.
    TestEntity entities[4];

    void SetUp() override {
        strings = new GameMessageStrings;
        QVSceneManager::PropResolver_Init();
        // Ids in scripts are looked up in the working chunk, which has to match the parentChunkID
        // of 0 given to the entities below. TearDown puts back -1.
        QVResource::sWorkingChunkIndex = 0;
        for (int i = 0; i < 4; i++) {
            entities[i].uniqueID = 10 + i;
            entities[i].parentChunkID = 0;
            entities[i].pProperties = nullptr;  // no block unless a test gives one
            QVSceneManager::PropResolver_Add(&entities[i], "e");
        }
        manager = new ScriptManager;
        // The manager is set up before the game module, which adds its own commands and variables
        // to it. TearDown goes the other way round, so the game module still finds a live manager.
        manager->Init();
        game = new GameScript;
        game->Init();
        // Globals survive from one test to the next; a pause left on would keep every script from
        // stepping.
        bGamePaused = false;
        gb.bIsLowGravityEnabled = false;
    }
    void TearDown() override {
        game->Deinit();
        delete game;
        manager->Deinit();
        delete manager;
        QVSceneManager::PropResolver_Deinit();
        QVResource::sWorkingChunkIndex = -1;
        delete strings;
        TestPlayers_Reset();
    }

    std::vector<std::string> Tokens(const char* text) {
        SEStringTokeniser tok(text);
        // Lets a minus sign begin a number. It still stays an operator directly after a value, so
        // "delay -1" gives two tokens and "3-1" gives three.
        tok.bAllowNegative = true;
        std::vector<std::string> out;
        while (tok.NextToken()) out.push_back(tok.token);
        return out;
    }
    // Compiles, runs once on a pooled instance for entity 10, and returns the result.
    ScriptParam Run(const char* text, GameEntity* entity = nullptr) {
        Script* s = manager->CreateScriptFromString(text);
        ScriptParam result;
        game->Execute(s, 0, &result, entity, nullptr, nullptr, (QVInputDevices)0);
        // The script may still be waiting in a delay here. Deferred destruction lets its instances
        // finish first, and the caller gets whatever result the first step left.
        GameScript::DestroyDeferred(&s);
        return result;
    }
    int Commands(Script* s) {
        int n = 0;
        // Counts the top-level statements. Commands nested in operands hang from parameters and
        // are not reached through this chain.
        for (ScriptCommand* c = s->pCommand; c; c = c->pNext) n++;
        return n;
    }
    std::string Error() { return manager->pError ? manager->pError : ""; }
    // Runs each script once and checks the value it leaves in "seen".
    struct SeenCase {
        const char* text;
        float seen;
    };
    // The variable keeps its value from one case to the next, so a script that reads seen has to
    // set it first.
    void ExpectSeen(const SeenVariable& v, std::initializer_list<SeenCase> cases) {
        for (const SeenCase& c : cases) {
            Run(c.text);
            EXPECT_FLOAT_EQ(v.value.fValue, c.seen) << c.text;
        }
    }
};

// ---------------------------------------------------------------------------
// Tokens

TEST_F(ScriptTest, TokensFollowTheCharacterRules) {
    // Carriage return and line feed each become a ";", so "\r\n" gives two. A comment swallows
    // everything up to the line feed, which is why the commented line yields one. A colon ends its
    // token and stays with it, marking a label.
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"delay -1", {"delay", "-1"}},
        {"3-1", {"3", "-", "1"}},
        {"word // c\r\nnext", {"word", ";", "next"}},
        {"QV_DOUBLE_QUOTEtwo wordsQV_DOUBLE_QUOTE x", {"two words", "x"}},
        {"\"a b\"c", {"a b", "c"}},
        {"a\\nb", {"a", ";", "b"}},
        {"a\r\nb", {"a", ";", ";", "b"}},
        {"loop: x:y", {"loop:", "x:", "y"}},
        {"(-2.5) x -2.5", {"(", "-2.5", ")", "x", "-2.5"}},
        {"x+1", {"x", "+", "1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    // A token longer than the buffer is cut, and reading goes on after it.
    std::string longWord(700, 'a');
    // 511 characters remain of the 700. The other 189 are dropped and must not come back as a
    // second token.
    std::vector<std::string> t = Tokens((longWord + " b").c_str());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), 511u);
    EXPECT_EQ(t[1], "b");
}

// ---------------------------------------------------------------------------
// Definitions and compiling

TEST_F(ScriptTest, DefinitionStringsDeclareNameTypesAndCounts) {
    // The third parameter of "if" is the else branch and may be left out, hence 3 and 2. A return
    // type of 0 means the command gives no declared result.
    ScriptCommandDescriptor* d = manager->FindCommand("if");
    EXPECT_EQ(d->paramCount, 3);
    EXPECT_EQ(d->minParamCount, 2);
    EXPECT_EQ(d->returnType, 0);
    d = manager->FindCommand(">");
    EXPECT_EQ(d->flags & SCD_INFIX, SCD_INFIX);
    EXPECT_EQ(d->returnType, SPT_Float);
    // Asked for in capitals although scripts write "msg": command names are found in any case. The
    // last parameter repeats, which is how one call can name several entities.
    d = manager->FindCommand("MSG");
    EXPECT_EQ(d->minParamCount, 0);
    EXPECT_EQ(d->paramCount, 2);
    EXPECT_EQ(d->repeatTrailingParams, 1);
    d = manager->FindCommand("set");
    EXPECT_EQ(d->paramTypes[1], -1);
    d = manager->FindCommand("random");
    EXPECT_EQ(d->returnType, 0);
    EXPECT_EQ(d->paramCount, 2);
}

TEST_F(ScriptTest, InfixInsideParenthesesBuildsTheExpectedTree) {
    // "get count" is complete before ">" is read, so the infix command takes it over as its first
    // operand and replaces it in the parentheses. The expected tree is if(>(get count, 3), abort).
    Script* s = manager->CreateScriptFromString("if (get count > 3) abort");
    ASSERT_TRUE(s->pCommand) << Error();
    ScriptCommand* c = s->pCommand;
    EXPECT_STREQ(c->pCommandDesc->pName, "if");
    ASSERT_EQ(c->pParams[0].type, SPT_Command);
    ScriptCommand* gt = c->pParams[0].pCommand;
    // The get must not remain beside the ">" as a statement of its own, or it would run twice.
    EXPECT_EQ(gt->pNext, nullptr);
    EXPECT_STREQ(gt->pCommandDesc->pName, ">");
    ASSERT_EQ(gt->pParams[0].type, SPT_Command);
    EXPECT_STREQ(gt->pParams[0].pCommand->pCommandDesc->pName, "get");
    EXPECT_EQ(gt->pParams[1].type, SPT_Float);
    EXPECT_EQ(gt->pParams[1].fValue, 3.0f);
    manager->DestroyScript(s);
}

TEST_F(ScriptTest, CompileErrorsNameTheScriptAndLaterStatementsStillCompile) {
    // A lambda converted to a plain function pointer cannot capture, so the list it fills has to
    // be static. It is cleared before each case.
    static std::vector<std::string> told;
    manager->pErrorCallback = [](const char* message, int, void*) { told.push_back(message); };
    struct Case {
        const char* text;
        std::vector<std::string> errors;  // every error raised, the last one kept in pError
        // Statements left in the script despite the errors. After a failed statement compiling
        // resumes behind the next ";", so "goto; abort" keeps one. The priority command keeps its
        // statement although its word cannot be converted, so a count above zero does not mean the
        // script may run.
        int compiled;
    } cases[] = {
        {"nosuch; abort", {"Command not found! in script nosuch; abort"}, 1},
        {"> 3",
         {"No preceding params available for infix command float float > float in script '> 3'",
          "Unexpected Token > in script > 3"},
         0},
        {"1 2 abort",
         {"No command found in parameter list - maybe a typo?  script '1 2 abort'",
          "Unexpected Token abort in script 1 2 abort"},
         0},
        {"goto; abort", {"Not enough params for command (goto label) in script goto; abort"}, 1},
        {"if (abort", {"Expected ')' when parsing command abort in script if (abort", "Bad token '' in script if (abort"}, 0},
        {"abort )", {"Unexpected Token ) in script abort )"}, 1},
        {"set count 1 2", {"Unexpected Token 2 in script set count 1 2"}, 0},
        {"ChangeTargetedPriority lowest 10",
         {"Error: script (ChangeTargetedPriority lowest 10) - No static or dynamic way to convert type from string "
          "to targetedpriority"},
         1},
        {"WasTriggeredBy (abort) ; abort", {}, 2},
    };
    for (const Case& c : cases) {
        told.clear();
        Script* s = manager->CreateScriptFromString(c.text);
        EXPECT_EQ(told, c.errors) << c.text;
        EXPECT_EQ(Error(), c.errors.empty() ? "" : c.errors.back()) << c.text;
        EXPECT_EQ(Commands(s), c.compiled) << c.text;
        manager->DestroyScript(s);
    }
    manager->pErrorCallback = nullptr;
    // A 16-parameter call is refused; 15 are taken.
    std::string fifteen = "print", sixteen = "print";
    // Both texts repeat one short parameter, so they differ in nothing but the number of
    // parameters.
    for (int i = 0; i < 15; i++) fifteen += " a";
    for (int i = 0; i < 16; i++) sixteen += " a";
    Script* s = manager->CreateScriptFromString(fifteen.c_str());
    EXPECT_EQ(Commands(s), 1);
    EXPECT_EQ(Error(), "");
    manager->DestroyScript(s);
    s = manager->CreateScriptFromString(sixteen.c_str());
    EXPECT_EQ(Commands(s), 0);
    EXPECT_EQ(Error(), "Maximum param count (16) exceeded for command (print {string}) in script " + sixteen);
    manager->DestroyScript(s);
}

// A label names only a statement that is still in the compiled tree.
bool LabelsNameLiveCommands(Script* s) {
    std::vector<ScriptCommand*> live;
    // A work list instead of recursion: each entry is the head of a chain of statements, and each
    // command operand found on the way adds another chain. An empty script contributes a null
    // head, which the inner loop passes over.
    std::vector<ScriptCommand*> todo{s->pCommand};
    while (!todo.empty()) {
        ScriptCommand* c = todo.back();
        todo.pop_back();
        for (; c; c = c->pNext) {
            live.push_back(c);
            for (int i = 0; i < c->paramCount; i++)
                if (c->pParams[i].type == SPT_Command) todo.push_back(c->pParams[i].pCommand);
        }
    }
    // Labels are compared by address alone, so a stale pointer is detected without being followed.
    // A label with no command is accepted.
    for (ScriptLabel* l = s->pLabels; l; l = l->pNext)
        if (l->pCommand && std::find(live.begin(), live.end(), l->pCommand) == live.end()) return false;
    return true;
}

// An infix step whose parse fails frees the statement it was handed; a label
// must not keep naming it, and a script whose compile raised an error is not
// run (it used to jump through the freed command).
TEST_F(ScriptTest, AScriptWhoseCompileFailedKeepsNoStaleLabelAndIsNotRun) {
    SeenVariable v(manager);
    const char* bad[] = {
        "set seen 1; start: delay 1 / ; goto start",
        "set seen 1; start: delay 1 / ; gosub start",
        "set seen 1; if 1 (inner: delay 1 / ; goto inner)",
        "set seen 1; set seen (x: abort) 3; goto x",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Every text begins with "set seen 1", so a value still at 0 at the end proves that not
        // even the first statement ran.
        v.value.SetFloat(0.0f);
        Script* s = manager->CreateScriptFromString(text);
        EXPECT_NE(Error(), "");
        EXPECT_TRUE(LabelsNameLiveCommands(s));
        game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
        EXPECT_FALSE(manager->IsScriptRunning(s));
        // Execute is not the only way in: both ways of creating an instance directly have to
        // refuse the script too, and the console callback below compiles the text anew and must do
        // the same.
        EXPECT_EQ(manager->CreateInstance(s), nullptr);
        EXPECT_EQ(GameScript::CreateInstance(s, nullptr, nullptr), nullptr);
        GameScript::Destroy(&s);
        GameScript_ConsoleCallback(text);
        EXPECT_FLOAT_EQ(v.value.fValue, 0.0f);
    }
    // A label before a statement that gains an infix operator names the whole statement.
    Script* s = manager->CreateScriptFromString("set seen 0; top: increment seen + 0; goto top");
    EXPECT_EQ(Error(), "");
    ASSERT_TRUE(s->pLabels);
    // While parsing, top first named the increment. When "+" took that command as its operand, the
    // label had to move to the "+", or the jump would land inside the expression.
    EXPECT_STREQ(s->pLabels->pCommand->pCommandDesc->pName, "+");
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    EXPECT_FLOAT_EQ(v.value.fValue, 21.0f);
    GameScript::Destroy(&s);
}

TEST_F(ScriptTest, MsgAcceptsNameAloneMessageAndEntities) {
    // All parameters of msg are optional, so the bare word compiles as well.
    for (const char* text : {"msg", "msg Enable", "msg Enable 10 11 12"}) {
        Script* s = manager->CreateScriptFromString(text);
        EXPECT_EQ(Commands(s), 1) << text << " " << Error();
        manager->DestroyScript(s);
    }
    // An unknown message has a dynamic way left: the command compiles with a message.
    Script* s = manager->CreateScriptFromString("msg Nosuch 10");
    // The name can still be resolved when the command runs, so compiling raises no error; what
    // such a message does at run time is checked with the entities further down.
    EXPECT_EQ(Commands(s), 1);
    EXPECT_EQ(Error(), "");
    manager->DestroyScript(s);
}

TEST_F(ScriptTest, LiteralsArePooledIgnoringCase) {
    // Equal addresses show that both spellings share one entry. The spelling that came first is
    // the one kept.
    const char* a = manager->GetString("Player1");
    EXPECT_EQ(manager->GetString("player1"), a);
    EXPECT_STREQ(manager->GetString("player1"), "Player1");
    EXPECT_NE(manager->GetString("Player2"), a);
}

TEST_F(ScriptTest, AFullLiteralPoolIsAnErrorNamingTheScript) {
    char word[600];
    int i = 0;
    for (;; i++) {
        // The number is padded with zeros to 500 characters. Each word must differ, since an equal
        // one would be found in the pool and take no room; at this length at most 102 words fit in
        // 51200 bytes.
        snprintf(word, sizeof(word), "%0500d", i);
        if (!manager->GetString(word)) break;
    }
    EXPECT_GT(i, 90);
    static std::vector<std::string> told;
    told.clear();
    manager->pErrorCallback = [](const char* message, int, void*) { told.push_back(message); };
    // As long as the filler words, because a shorter literal might still fit into the space left
    // at the end of the pool.
    const std::string text = "print " + std::string(500, 'z');
    Script* s = manager->CreateScriptFromString(text.c_str());
    EXPECT_EQ(Commands(s), 0);
    // The first error is checked rather than pError, which holds the last one raised and may come
    // from a follow-up.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0], "String pool full (51200 bytes) in script " + text);
    manager->pErrorCallback = nullptr;
    manager->DestroyScript(s);
}

TEST_F(ScriptTest, DeepParenthesesAreRefusedNotRecursedForever) {
    std::string text = "print ";
    // None of the 5000 parentheses is closed. The compiler has to come back with an error and no
    // statement, whatever the depth.
    for (int i = 0; i < 5000; i++) text += "(print ";
    Script* s = manager->CreateScriptFromString(text.c_str());
    EXPECT_EQ(Commands(s), 0);
    EXPECT_NE(Error(), "");
    manager->DestroyScript(s);
}

TEST_F(ScriptTest, String2FloatReadsMetresAndSkipsOtherCharacters) {
    struct Case {
        const char* text;
        float value;
        int ok;
    } cases[] = {
        {"1.5m", 150.0f, 1}, {"2m", 200.0f, 1}, {"12x3", 123.0f, 1}, {"abc", -1.0f, 0},
        {"-2.25", -2.25f, 1}, {"this", 0.0f, 1}, {"ActivePlayer", 0.0f, 1}, {"+7", 7.0f, 1},
        {"1.12345678901234", 1.12345678f, 1},
    };
    for (const Case& c : cases) {
        // An "m" after the number means metres and multiplies by 100: 1.5m is 150. Other letters
        // are skipped, so 12x3 reads as 123, but a text without digits fails and leaves -1. "this"
        // and "ActivePlayer" succeed with 0, here without an instance to ask.
        ScriptParam in, out;
        in.SetString(c.text);
        EXPECT_EQ(ScriptParamTypeResolver_string2float(nullptr, &in, &out), c.ok) << c.text;
        EXPECT_FLOAT_EQ(out.fValue, c.value) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Running

TEST_F(ScriptTest, PlainCommandsEndInsideExecuteAndFreeTheInstance) {
    Script* s = manager->CreateScriptFromString("clear; help; print a");
    // Execute runs the first step itself. None of these commands waits, so the script is over
    // without an Update.
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    EXPECT_FALSE(manager->IsScriptRunning(s));
    GameScript::Destroy(&s);
    EXPECT_EQ(s, nullptr);
}

TEST_F(ScriptTest, DelayEndsOnTheStepWhereTimeReachesIt) {
    Script* s = manager->CreateScriptFromString("delay 1");
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    float t = 0.0f;
    int steps = 0;
    while (manager->IsScriptRunning(s)) {
        // Taken before the Update because a step tests the time reached so far and adds its own
        // length afterwards. t sums the same floats as the script's clock, so both cross 1.0 on
        // the same step in spite of rounding.
        const bool due = t >= 1.0f;
        manager->Update(1.0f / 60.0f);
        steps++;
        EXPECT_EQ(manager->IsScriptRunning(s), !due) << steps;
        t += 1.0f / 60.0f;
        ASSERT_LT(steps, 100);
    }
    EXPECT_GE(steps, 60);
    GameScript::Destroy(&s);
}

TEST_F(ScriptTest, PausedGameStepsNoScript) {
    Script* s = manager->CreateScriptFromString("delay 0.01");
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    bGamePaused = true;
    // Five seconds pass for the caller but none for the script, though its delay is a hundredth of
    // a second.
    for (int i = 0; i < 5; i++) manager->Update(1.0f);
    EXPECT_TRUE(manager->IsScriptRunning(s));
    bGamePaused = false;
    // The first step still sees a time of 0 and adds the second; the next one sees 1.0 and ends
    // the delay.
    manager->Update(1.0f);
    manager->Update(1.0f);
    EXPECT_FALSE(manager->IsScriptRunning(s));
    GameScript::Destroy(&s);
}

TEST_F(ScriptTest, RepeatLoopAndVariables) {
    SeenVariable v(manager);
    // repeat counts from 1, so the digits build up as 1, 12, 123. loop includes its end: counts 0,
    // 5 and 10 give 1, then 1 * 100 + 5 + 1 = 106, then 106 * 100 + 10 + 1 = 10611. A start beyond
    // the end or a step of 0 runs nothing. Storing into count drops the fraction toward zero, and
    // 100000 * 100000 ends near the top of the integer range instead of wrapping.
    ExpectSeen(v, {
        {"set seen 0; repeat 3 (set seen (get seen * 10 + get count))", 123.0f},
        {"set seen 0; loop 0 10 5 (set seen (get seen * 100 + get count + 1))", 10611.0f},
        {"set seen 7; loop 10 0 1 (set seen 0)", 7.0f},
        {"set seen 7; loop 0 10 0 (increment seen)", 7.0f},
        {"set seen 1; increment seen; increment seen; decrement seen", 2.0f},
        {"set seen (3 - 1)", 2.0f},
        {"set seen ((8 / 2) - (1 + 1))", 2.0f},
        {"set seen 5; if (get seen > 3) (set seen 1) (set seen 2)", 1.0f},
        {"set seen 0; if 0 (set seen 1) (set seen 2)", 2.0f},
        {"set seen (1 and 0 or 1)", 1.0f},
        {"set seen (not 0)", 1.0f},
        // A list of two commands in an operand runs both; the last one's result counts.
        {"set seen 2; set seen (increment seen; get seen * 10)", 30.0f},
        // A set gives no result: the outer set stores 0.0.
        {"set seen 5; set seen (set seen 3)", 0.0f},
        // The built-in variables read and write the running instance, as integers where they are.
        {"set count 2.7; set seen (get count)", 2.0f},
        {"set count -3.5; set seen (count + 0)", -3.0f},
        {"set seen (set time 1.5; get time * 2)", 3.0f},
        {"set executionID 7.9; set seen (get executionID)", 7.0f},
        {"set count (100000 * 100000); set seen (get count > 2147483000)", 1.0f},
    });
}

// Expressions on values of other types convert at run time, whatever path
// the evaluator takes for plain floats.
TEST_F(ScriptTest, ExpressionsConvertValuesOfOtherTypes) {
    SeenVariable v(manager);
    // A plain ScriptVariable, so unlike SeenVariable it has to be registered and deregistered by
    // hand.
    ScriptVariable text("text", "", nullptr, nullptr, SPT_String, 0.0f, nullptr);
    manager->RegisterVariable(&text);
    // A string is converted as in the string2float test: "1.5m" times 2 is 300, and "abc" reads as
    // -1, so adding 1 gives 0. thisproperty has no property here and comes to the same result.
    ExpectSeen(v, {
        {"set text 2; set seen (get text + 1)", 3.0f},
        {"set text abc; set seen (get text + 1)", 0.0f},  // a failed conversion reads -1
        {"set text 1.5m; set seen (text * 2)", 300.0f},
        {"set seen (thisproperty + 1)", 0.0f},
        {"set seen (get count + 4); set seen (get seen / 2)", 2.0f},
        {"set seen 5; set seen (1 and (get seen > 4))", 1.0f},
        {"set seen (isvalidentity 10 + isvalidentity 99)", 1.0f},
    });
    manager->DeregisterVariable(&text);
}

TEST_F(ScriptTest, GotoGosubAndTheirLimits) {
    SeenVariable v(manager);
    // Four gosubs may be pending. The script that calls itself increments once before the first
    // and once after each of the four, which makes 5, and the fifth call ends it.
    ExpectSeen(v, {
        // 21 jumps end the script within one step.
        {"set seen 0; top: increment seen; goto top", 21.0f},
        // A goto to a label defined further down.
        {"set seen 0; goto end; set seen 5; end: increment seen", 1.0f},
        {"set seen 0; gosub sub; increment seen; abort; sub: set seen 10; return", 11.0f},
        // Inside a list the return comes back into the list, which then ends the script.
        {"set seen 0; if 1 (gosub sub; set seen (get seen * 2)); set seen 99; abort; sub: increment seen; return", 2.0f},
        // A fifth pending gosub ends the script instead of overrunning.
        {"set seen 0; a: increment seen; gosub a", 5.0f},
        {"set seen 3; return; set seen 4", 3.0f},
    });
    // Many labels, named in any case, used before and after they are defined.
    std::string text = "set seen 0; goto L150";
    // "goto L150" lands on l150 and falls through to l199, which is 50 increments before the
    // abort. The block at "back" is not reached; its goto makes the compiler resolve a label
    // defined earlier.
    for (int i = 0; i < 200; i++) text += Str_Printf("; l%d: increment seen", i);
    text += "; abort; back: set seen (get seen * 2); goto l198";
    Run(text.c_str());
    EXPECT_FLOAT_EQ(v.value.fValue, 50.0f);
    Script* s = manager->CreateScriptFromString(text.c_str());
    int labels = 0;
    for (ScriptLabel* l = s->pLabels; l; l = l->pNext) labels++;
    // The 200 numbered labels and "back".
    EXPECT_EQ(labels, 201);
    manager->DestroyScript(s);
}

TEST_F(ScriptTest, BuiltinVariablesReadTheRunningInstance) {
    SeenVariable v(manager);
    // The delay evaluates its operand again on each step, so seen records the time at every retry.
    // The literal 0.5 comes last in the list and is what the delay compares with.
    Script* s = manager->CreateScriptFromString("delay (set seen (get time); 0.5 + 0)");
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    manager->Update(0.25f);
    manager->Update(0.25f);
    // Execute and the first Update both saw time 0, the second Update 0.25. The step that just ran
    // has not yet counted its own length.
    EXPECT_FLOAT_EQ(v.value.fValue, 0.25f);
    GameScript::Destroy(&s);
    const int before = manager->executionID;
    Run("set seen (get executionID)");
    EXPECT_FLOAT_EQ(v.value.fValue, (float)(before + 2));
}

// The stepping loop counts every statement it runs (a retried one on each
// step), and leaves pExecuteCmd on the last command it ran, even one inside
// an expression.
TEST_F(ScriptTest, SteppingCountsStatementsAndLeavesTheLastCommandRun) {
    SeenVariable v(manager);
    Script* loop = manager->CreateScriptFromString("set seen 0; top: increment seen; goto top");
    ScriptInstance* inst = GameScript::CreateInstance(loop, nullptr, nullptr);
    ScriptParam r;
    // The jump limit ends the script within a single step of no length, so Update already reports
    // that there is nothing left to do.
    EXPECT_FALSE(inst->Update(0.0f, &r));
    EXPECT_EQ(inst->statementsRun, 43u);  // the set, then 21 increments and 21 gotos
    Script* wait = manager->CreateScriptFromString("delay 0.5; set seen (get seen + 1)");
    // Reset gives the instance another script but leaves statementsRun as it is, so the next check
    // adds to 43.
    inst->Reset(wait, nullptr, nullptr, nullptr);
    EXPECT_TRUE(inst->Update(0.25f, &r));
    EXPECT_TRUE(inst->Update(0.25f, &r));
    // The delay saw 0 and 0.25 and goes through at 0.5. That makes three runs of the delay plus
    // the set in this same step, four statements in all.
    EXPECT_FALSE(inst->Update(0.25f, &r));
    EXPECT_EQ(inst->statementsRun, 43u + 4u);
    EXPECT_FLOAT_EQ(v.value.fValue, 22.0f);
    // The + evaluates its second operand first, so the get runs last.
    ScriptCommand* plus = wait->pCommand->pNext->pParams[1].pCommand;
    EXPECT_EQ(inst->pExecuteCmd, plus->pParams[0].pCommand);
    // Goes before the scripts because it still refers to wait and to a command inside it.
    GameScript::DestroyInstance(&inst);
    GameScript::Destroy(&wait);
    GameScript::Destroy(&loop);
}

// The five flags are the bits of one byte, as the stepping loop tests them.
TEST_F(ScriptTest, InstanceFlagsAreBitsOfOneByte) {
    ScriptInstance inst;
    struct Case {
        // Each row sets a flag through its named member and the loop reads it back through flags,
        // so a member moved to another bit or byte makes the comparison fail.
        void (*set)(ScriptInstance&);
        unsigned char mask;
    } cases[] = {
        {[](ScriptInstance& i) { i.bSuspend = true; }, SIF_SUSPEND},
        {[](ScriptInstance& i) { i.bJumpToExecuteCmd = true; }, SIF_JUMP_TO_EXECUTE_CMD},
        {[](ScriptInstance& i) { i.bRetryCurrentCmd = true; }, SIF_RETRY_CURRENT_CMD},
        {[](ScriptInstance& i) { i.bDestroyDeferred = true; }, SIF_DESTROY_DEFERRED},
        {[](ScriptInstance& i) { i.bAbortRequested = true; }, SIF_ABORT_REQUESTED},
    };
    for (const Case& c : cases) {
        inst.ClearFlags();
        EXPECT_EQ(inst.flags, 0);
        c.set(inst);
        EXPECT_EQ(inst.flags, c.mask);
    }
}

TEST_F(ScriptTest, DeferredDestructionWaitsForTheLastInstance) {
    Script* s = manager->CreateScriptFromString("delay 1");
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    // A second copy of the address, needed because DestroyDeferred is given s itself to change
    // while the test goes on asking about the script.
    Script* keep = s;
    GameScript::DestroyDeferred(&s);
    EXPECT_TRUE(manager->IsScriptRunning(keep));
    // Both instances share one start, so they need the same two steps: the first sees time 0, the
    // second sees 2.0.
    manager->Update(2.0f);
    manager->Update(2.0f);
    EXPECT_FALSE(manager->IsScriptRunning(keep));
}

TEST_F(ScriptTest, PrivateInstancesSuspendAndResume) {
    static int runs;
    runs = 0;
    // The command merely counts its calls; the true in its row is what suspends the instance after
    // each one. The row of nulls ends the table.
    static ScriptCommandDescriptor_Init rows[] = {
        {[](ScriptInstance*, const ScriptParam*, int, ScriptParam*) { runs++; }, "yieldnow", "", true},
        {nullptr, nullptr, nullptr, false},
    };
    manager->RegisterCommands(rows);
    Script* s = GameScript::Create("yieldnow; yieldnow");
    ScriptInstance* inst = GameScript::CreateInstance(s, &entities[0], nullptr);
    ScriptParam r;
    EXPECT_TRUE(inst->Update(0.1f, &r));
    // Still suspended, so this step runs nothing and runs stays at 1. Update keeps returning true
    // as long as statements remain or the instance is suspended.
    EXPECT_TRUE(inst->Update(0.1f, &r));
    EXPECT_EQ(runs, 1);
    // Resuming is left to the owner. It is needed after the last statement too, since the instance
    // is suspended there as well and cannot end before.
    inst->bSuspend = false;
    EXPECT_TRUE(inst->Update(0.1f, &r));
    inst->bSuspend = false;
    EXPECT_FALSE(inst->Update(0.1f, &r));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(manager->IsScriptRunning(s));
    GameScript::DestroyInstance(&inst);
    EXPECT_EQ(inst, nullptr);
    GameScript::Destroy(&s);
    // No text means no script, so the caller has to expect null from Create.
    EXPECT_EQ(GameScript::Create(""), nullptr);
    EXPECT_EQ(GameScript::Create(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// The game module

TEST_F(ScriptTest, LowGravityAndTargetedPriorities) {
    SeenVariable v(manager);
    // The variable behaves as a switch: 0.5 turns it on, and reading it back gives 1.0, not 0.5.
    Run("set LowGravity 0.5; set seen (get LowGravity)");
    EXPECT_TRUE(gb.bIsLowGravityEnabled);
    EXPECT_FLOAT_EQ(v.value.fValue, 1.0f);
    Run("set LowGravity 0");
    EXPECT_FALSE(gb.bIsLowGravityEnabled);

    struct Case {
        const char* word;
        unsigned int priority;  // 0: no message
    } cases[] = {{"always", 32}, {"ALWAYS", 32}, {"Never", 64}, {"Normal", 4}, {"often", 1},
                 {"Average", 2}, {"BelowAverage", 8}, {"rarely", 16}, {"lowest", 0}};
    // "lowest" is no known priority and raises a compile error, so the script is not run and
    // neither a message nor a priority arrives.
    for (const Case& c : cases) {
        entities[0].ids.clear();
        entities[0].lastPriority = 0;
        Run(Str_Printf("ChangeTargetedPriority %s 10", c.word));
        EXPECT_EQ(entities[0].lastPriority, c.priority) << c.word;
        EXPECT_EQ(entities[0].ids.size(), c.priority ? 1u : 0u) << c.word;
    }
}

TEST_F(ScriptTest, SixtyFiveWaitingScriptsRunSixtyFour) {
    SeenVariable v(manager);
    Script* s = manager->CreateScriptFromString("increment seen; delay 1");
    // The increment runs inside Execute and the delay then holds the instance, so the pool is used
    // up after 64 calls. The last call finds no free instance and is dropped without running any
    // statement.
    for (int i = 0; i < 65; i++) game->Execute(s, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    EXPECT_FLOAT_EQ(v.value.fValue, 64.0f);
    GameScript::Destroy(&s);
    // Destroy has to release the waiting instances too, otherwise they would go on pointing at a
    // freed script.
    for (int i = 0; i < GAMESCRIPT_POOL_SIZE; i++) EXPECT_EQ(manager->ppInstances[i]->pScript, nullptr);
}

TEST_F(ScriptTest, ConsoleCallbackRunsAndFreesTheScript) {
    SeenVariable v(manager);
    GameScript_ConsoleCallback("set seen 4; delay 0.5; set seen 5");
    // The script ran up to its delay inside the callback. It must outlive the call, as the rest
    // runs in the updates below.
    EXPECT_FLOAT_EQ(v.value.fValue, 4.0f);
    manager->Update(1.0f);
    manager->Update(1.0f);
    EXPECT_FLOAT_EQ(v.value.fValue, 5.0f);
}

// "loadscript" compiles a file from the archives and runs it once, unless its
// compile raised an error.
class ScriptDiscTest : public DiscFixture {
protected:
    ScriptManager manager;
    GameScript game;
    // A plain variable registered by hand, since the manager is not initialised until SetUp.
    ScriptVariable seen{"seen", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr};
    void SetUp() override {
        // The disc has to be in place before the script modules start, and TearDown lets go of it
        // last.
        DiscFixture::SetUp();
        manager.Init();
        game.Init();
        manager.RegisterVariable(&seen);
    }
    void TearDown() override {
        manager.DeregisterVariable(&seen);
        game.Deinit();
        manager.Deinit();
        DiscFixture::TearDown();
    }
};

TEST_F(ScriptDiscTest, LoadScriptRunsAFileOnlyWhenItCompiled) {
    // Both files begin with an increment, so a bad script that ran even one statement would be
    // visible in seen.
    WriteArchive("Data_WI.rkv", {File("good.txt", "increment seen; delay 1; increment seen"),
                                 File("bad.txt", "increment seen; start: delay 1 / ; goto start")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    GameScript_ConsoleCallback("loadscript good.txt");
    EXPECT_FLOAT_EQ(seen.value.fValue, 1.0f);
    for (int i = 0; i < 3; i++) manager.Update(1.0f);
    EXPECT_FLOAT_EQ(seen.value.fValue, 2.0f);
    // One console line with both failures: had the first file run, seen would be at least 3, and
    // the missing second file must not disturb anything either.
    GameScript_ConsoleCallback("loadscript bad.txt; loadscript nosuch.txt");
    for (int i = 0; i < 3; i++) manager.Update(1.0f);
    EXPECT_FLOAT_EQ(seen.value.fValue, 2.0f);
}

// ---------------------------------------------------------------------------
// Game commands

TEST_F(ScriptTest, ValuesAndQueries) {
    // "#3" takes the argument after it and pads it with zeros to three digits, so 7 becomes 007.
    // With nothing after it, it is joined as ordinary text.
    ScriptParam r = Run("JoinStrings Score \"#3\" 7");
    EXPECT_STREQ(r.pString, "Score007");
    r = Run("JoinStrings a \"#3\"");
    EXPECT_STREQ(r.pString, "a#3");
    std::string longJoin = "JoinStrings";
    for (int i = 0; i < 12; i++) longJoin += " abcdefghijklmnopqrstuvwxyz";
    r = Run(longJoin.c_str());
    // Twelve times 26 letters are 312 characters; the result is cut at 255.
    EXPECT_EQ(strlen(r.pString), 255u);

    r = Run("WasTriggeredBy 10", &entities[0]);
    EXPECT_FLOAT_EQ(r.fValue, 1.0f);
    r = Run("WasTriggeredBy 11", &entities[0]);
    EXPECT_FLOAT_EQ(r.fValue, 0.0f);
    r = Run("WasTriggeredBy 99", &entities[0]);
    // An id that names no entity must still give a number. Without the type check an empty result
    // could pass for 0.
    EXPECT_EQ(r.type, SPT_Float);
    EXPECT_FLOAT_EQ(r.fValue, 0.0f);

    r = Run("thisentity", &entities[2]);
    EXPECT_FLOAT_EQ(r.fValue, 12.0f);
    r = Run("thisproperty");
    EXPECT_STREQ(r.pString, "<none>");
    r = Run("isvalidentity 13");
    EXPECT_FLOAT_EQ(r.fValue, 1.0f);
    r = Run("isvalidentity 14");
    EXPECT_FLOAT_EQ(r.fValue, 0.0f);
}

TEST_F(ScriptTest, MessagesReachEntitiesAndProperties) {
    static TestProperty rotate;
    rotate.ids.clear();
    // Stands for the entity's own property list, so that commands find the recorder under the name
    // "Rotate".
    TestPropertyBlock block({{"Rotate", &rotate}});
    entities[0].pProperties = block.Get();
    Run("msg Trigger 10 11 this", &entities[2]);
    // "this" in the list is the entity the script runs for, here entities[2].
    for (int i : {0, 1, 2}) EXPECT_EQ(entities[i].ids, std::vector<int>{27}) << i;
    Run("msg Nosuch 13; msg");
    EXPECT_TRUE(entities[3].ids.empty());
    // The arguments are pairs of entity and property. Entity 11 has no block, so the second pair
    // finds nothing and is passed over.
    Run("msgproperty Enable 10 Rotate 11 Other");
    EXPECT_EQ(rotate.ids, std::vector<int>{1});
    Run("RotateBy 10 1 2; burst 3 11; Warp 12 13; GateOpened 10 13; SetLinearVelocity 11 1 2 3");
    // RotateBy names entity 10, but its message goes to that entity's Rotate property.
    EXPECT_EQ(rotate.ids, (std::vector<int>{1, MSG_ObjectRotate}));
    EXPECT_EQ(entities[1].ids, (std::vector<int>{27, MSG_Burst, MSG_SetLinearVelocity}));
    EXPECT_EQ(entities[2].ids, (std::vector<int>{27, MSG_Warp}));
    EXPECT_EQ(entities[3].ids, std::vector<int>{MSG_GateOpened});
    // The block is local to this test while the entities belong to the fixture, so the pointer
    // must not outlive it.
    entities[0].pProperties = nullptr;
}

// Music and fog are reached through their modules' own state; commands whose
// modules do not exist yet run through without them.
TEST_F(ScriptTest, CommandsReachTheModulesThatExist) {
    TestIni music("theme\n{\n    filename = theme.mus\n}\nother\n{\n    filename = other.mus\n}\n");
    Music_InitFrom(&music.ini);
    Run("PlayMusic theme 2");
    ASSERT_TRUE(Music_GetTopTrack());
    EXPECT_STREQ(Music_GetTopTrack()->pTrackName, "theme");
    Run("StopMusic");
    EXPECT_EQ(Music_GetStackDepth(), 0);
    Music_Deinit();

    // Constructing the manager is enough for disablefog to find it; the script is not told about
    // it in any other way.
    VISFXManager fx;
    fx.fogEnabled = true;
    Run("disablefog");
    EXPECT_FALSE(fx.fogEnabled);

    ScriptParam r = Run("WipeCrossFade 1; WipeCircle 1; WipeDirectional 1 0 0; endlevel; PlayBanter hi; "
                        "EnableWeather; LoadChunk a b; DeActivateChallengePrompt; playcutscene CS_Intro_Part_2; "
                        "playcutscene none; Vibrate 1; setcamera a 10; ShakeCamera big 1; loadlevel nowhere; "
                        "frontendscript CREDITS; SetFogParameters 1 1 1 1 2 3; JoinStrings done");
    // The join is the last statement, so its result shows that none of the commands before it
    // stopped the script.
    EXPECT_STREQ(r.pString, "done");
    // The cross-fade was started and runs; the circle and the directional
    // wipe came while it ran and were dropped.
    ScreenWipeFX& wipe = gameSystems.screenWipeFX;
    EXPECT_EQ(wipe.iState, 2);
    EXPECT_EQ(wipe.iType, 2);
    EXPECT_EQ(wipe.fMaxWipeTime, 1.0f);
    // gameSystems is global, so a wipe left running would make the next test's wipe be dropped.
    wipe.ResetState();
    gameSystems.gameCapture.DisablePS2PersistentTexture();
    // "endlevel" put up the ratings screen: the next test starts without it.
    displayRatingsScreen = false;
}

TEST_F(ScriptTest, ActorCommandsNeedAnActor) {
    struct TestActor : public Actor {
        std::vector<int> ids;
        void Message(QVMessage* m) override { ids.push_back(m->eType); }
    };
    static TestActor actor;
    // The actor is static and keeps its record from an earlier run of the test.
    actor.ids.clear();
    actor.uniqueID = 30;
    actor.parentChunkID = 0;
    QVSceneManager::PropResolver_Add(&actor, "a");
    actor.pPlayerInfo = reinterpret_cast<PlayerInfo*>(&actor);  // any record: only its presence is read
    Run("adjusthealth 10 5; adjusthealth 30 -5; adjustforce 30 0; adjustforce 30 3; "
        "EnableWeapon 30 blasterrifle true; EnableWeapon 30 spoon true; damageplayer 10 7; damageplayer 30 0; "
        "damageplayer 30 7; killplayer 30");
    // Of the ten commands two end in a message to the actor. Entity 10 takes part in two of them
    // and gets nothing, because it is no Actor.
    EXPECT_EQ(actor.ids, (std::vector<int>{MSG_Damage, MSG_Damage}));
    EXPECT_EQ(entities[0].ids, std::vector<int>{}) << "not an actor";
    // Cleared before anything could use the pointer as a real PlayerInfo, as the static actor
    // lives on after the test.
    actor.pPlayerInfo = nullptr;
    QVSceneManager::PropResolver_Remove(&actor);
}

// Only an actor with a player record collects an unlockable, into the
// record both players share.
TEST_F(ScriptTest, CollectUnlockableGoesToTheSharedRecord) {
    struct TestActor : public Actor {};
    static TestActor actor;
    actor.uniqueID = 31;
    actor.parentChunkID = 0;
    QVSceneManager::PropResolver_Add(&actor, "a");
    // Refers into the global save data. The assignment below replaces the contents, not the
    // object, so the reference stays good.
    const PlayerCollectiveData& shared = g_SaveGameData.playerCollectiveData;
    g_SaveGameData = SaveGameData();
    actor.pPlayerInfo = nullptr;
    Run("CollectUnlockable 31 2; CollectUnlockable 10 3");
    EXPECT_EQ(shared.m_numCollectedUnlockables, 0) << "no player record, or not an actor";
    PlayerInfo info;
    actor.pPlayerInfo = &info;
    Run("CollectUnlockable 31 2; CollectUnlockable 31 4");
    // The script's number counts from 0 while the names count from 01, so 2 is UT_Temp03 and 4 is
    // UT_Temp05. The order is that of collecting.
    EXPECT_EQ(std::vector<int>(shared.m_unlockables, shared.m_unlockables + shared.m_numCollectedUnlockables),
              (std::vector<int>{UT_Temp03, UT_Temp05}));
    actor.pPlayerInfo = nullptr;
    // The save data is shared by all tests, so the two collected items must not remain in it.
    g_SaveGameData = SaveGameData();
    QVSceneManager::PropResolver_Remove(&actor);
}

TEST_F(ScriptTest, RotationsAndPlatforms) {
    struct Recorder : public TestEntity {
        float rate = 0, max = 0;
        void Message(QVMessage* m) override {
            if (m->eType == MSG_PlatformRotate) {
                rate = ((MsgPlatformRotate*)m)->fRotateRate;
                max = ((MsgPlatformRotate*)m)->fRotateMax;
            }
        }
    } platform;
    platform.uniqueID = 40;
    platform.parentChunkID = 0;
    QVSceneManager::PropResolver_Add(&platform, "p");
    Run("PlatformRotate 40 Backward 0 90");
    // Scripts give degrees and the message carries radians: 90 becomes 1.5707963, negative for
    // Backward. With no maximum given, the largest float stands for no limit.
    EXPECT_NEAR(platform.rate, -1.5707963f, 1e-5f);
    EXPECT_EQ(platform.max, 3.402823466e38f);
    Run("PlatformRotate 40 Forward 0 90 45");
    EXPECT_NEAR(platform.rate, 1.5707963f, 1e-5f);
    EXPECT_NEAR(platform.max, 0.785398f, 1e-5f);

    static TestProperty rotate;
    // Static because a member function of a local struct cannot use the automatic variables of the
    // function around it.
    static float amount;
    struct AmountProperty : public Property {
        void Message(QVMessage* m) override { amount = ((MsgObjectRotate*)m)->m_rotateAmount; }
    };
    static AmountProperty rotator;
    TestPropertyBlock block({{"Rotate", &rotator}});
    platform.pProperties = block.Get();
    Run("RotateTo 40 4.0 1");
    // 4.0 is more than pi, so a full turn is taken off, giving about -2.283, the shorter way
    // round. -4.0 is brought into range from the other side.
    EXPECT_NEAR(amount, 4.0f - 2.0f * 3.14159265f, 1e-5f);
    Run("RotateTo 40 -4.0 1");
    EXPECT_NEAR(amount, -4.0f + 2.0f * 3.14159265f, 1e-5f);
    platform.pProperties = nullptr;
    QVSceneManager::PropResolver_Remove(&platform);
}

// Commands reach the entities' own parts: properties found through the
// entity's property block, actors named as player slots, damage records.
TEST_F(ScriptTest, CommandsUseTheEntitiesOwnParts) {
    static Property_Rotate rotate;
    TestPropertyBlock block({{"Rotate", &rotate}});
    entities[0].pProperties = block.Get();
    entities[1].pProperties = nullptr;
    // IsRotating looks at the amount the property holds: any rest such as 0.5 counts as rotating,
    // 0 does not.
    rotate.m_rotateAmount = 0.5f;
    EXPECT_FLOAT_EQ(Run("IsRotating 10").fValue, 1.0f);
    EXPECT_FLOAT_EQ(Run("IsRotating 11").fValue, 0.0f) << "no property block";
    rotate.m_rotateAmount = 0.0f;
    EXPECT_FLOAT_EQ(Run("IsRotating 10").fValue, 0.0f);
    entities[0].pProperties = nullptr;

    struct TestActor : public Actor {
        std::vector<int> ids;
        float damage = 0;
        bool always = false;
        GameEntity* sender = nullptr;
        // MsgDamage declares a pSender that hides the one in QVMessage. Both are recorded, since a
        // command may fill one and leave the other empty.
        QVProp* baseSender = nullptr;
        void Message(QVMessage* m) override {
            ids.push_back(m->eType);
            if (m->eType != MSG_Damage) return;
            MsgDamage* d = (MsgDamage*)m;
            damage = d->fDamageValue;
            always = d->bAlwaysTakeDamage;
            sender = d->pSender;
            baseSender = static_cast<QVMessage*>(d)->pSender;
        }
    };
    static TestActor players[2];
    for (int i = 0; i < 2; i++) {
        players[i].ids.clear();
        players[i].uniqueID = 50 + i;
        players[i].parentChunkID = 0;
        QVSceneManager::PropResolver_Add(&players[i], "p");
    }
    // Has to exist before the player slots below are filled.
    PlayerManager playerManager;
    TestPlayers_Reset();
    for (int i = 0; i < 2; i++) TestPlayers_SetActor(i, &players[i]);
    // Actors are named as player slots, ignoring case, or as any placed
    // actor by its id; a slot that no player holds names nothing.
    Run("BladeOn Player1 true; BladeOn pLAYER2 true; BladeOn 50 true; BladeOn Player3 true");
    // The first actor is reached twice, as Player1 and by its id 50, the second once through the
    // oddly cased name. Player3 sends nothing.
    EXPECT_EQ(players[0].ids, (std::vector<int>{MSG_BladeOn, MSG_BladeOn}));
    EXPECT_EQ(players[1].ids, std::vector<int>{MSG_BladeOn});

    Run("killplayer 50");
    // Killing is an ordinary damage message with an amount of 10000 and the flag that it must be
    // taken; msgdamage below leaves that flag off.
    EXPECT_FLOAT_EQ(players[0].damage, 10000.0f);
    EXPECT_TRUE(players[0].always);
    Run("msgdamage 7 51", &entities[1]);
    EXPECT_FLOAT_EQ(players[1].damage, 7.0f);
    EXPECT_FALSE(players[1].always);
    EXPECT_EQ(players[1].sender, &entities[1]);
    // Only the damage record's own sender is set, so a receiver that reads the sender through
    // QVMessage finds null.
    EXPECT_EQ(players[1].baseSender, nullptr);
    // The actors are static, so they have to leave the resolver themselves.
    for (TestActor& a : players) QVSceneManager::PropResolver_Remove(&a);
}

// A one-player game unless the player manager says a second player takes
// part; before the players exist the game is a one-player game.
TEST_F(ScriptTest, IsSinglePlayerAnswersTheNegationOfMultiplayer) {
    // There is no player manager yet, and the command has to answer without one.
    EXPECT_FLOAT_EQ(Run("IsSinglePlayer").fValue, 1.0f);
    PlayerManager playerManager;
    TestPlayers_Reset();
    TestPlayers_SetActive(1, false);
    EXPECT_FLOAT_EQ(Run("IsSinglePlayer").fValue, 1.0f) << "the second actor is under AI control";
    TestPlayers_SetActive(1, true);
    EXPECT_FLOAT_EQ(Run("IsSinglePlayer").fValue, 0.0f);
}

}  // namespace
