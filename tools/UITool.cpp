/*
 * Prints a UI file as the tree of objects its lines create, by making real objects of the
 * registered classes and offering them the lines. UITool_Dump prepares the string table, the class
 * registrations and a root object, then hands over to DumpFile. DumpFile opens one file and passes
 * its block to DumpBlock, which recurses for child objects and calls DumpFile again for an
 * include. Both share a DumpState holding the output and the chain of open files. Text sources are
 * compiled in memory first, so either kind of file is walked in the same form.
 */
#include "UITool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "IniCompiler.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/UITools.h"
#include "game/UserInterface/NoisySystem.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "ui/UIWidgets.h"

namespace {

// open holds the names as DumpFile received them: the caller's path first, then names as written
// in include lines. folder is fixed by the outermost file, and out and error belong to the caller.
struct DumpState {
    std::string folder;
    std::vector<std::string> open;  // the files being read, outermost first
    std::string* out;
    std::string* error;
};

// Appends the pieces in order.
void Put(std::string* out, std::initializer_list<std::string> pieces) {
    for (const std::string& p : pieces) out->append(p);
}

// Joins the values of a line with single spaces; a value with no string form shows as "?".
std::string Values(QVIniLine* l) {
    std::string v;
    for (int i = 0; i < l->dataCount; i++) {
        const char* s = l->GetString(i);
        if (i) v.append(" ");
        v.append(s ? s : "?");
    }
    return v;
}

bool Open(const std::string& path, QVIni* ini, std::string* error) {
    // Only the suffix decides: a name ending in ".bni" is opened as compiled, and everything else
    // is compiled as text. The comparison is case-sensitive.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bni") == 0)
        return Tool_OpenCompiledIni(path.c_str(), "ui", ini, error);
    std::string text;
    if (!Tool_ReadTextFile(path, &text, error)) return false;
    std::vector<uint8_t> image;
    if (!Ini_Compile(text, path, &image, error)) return false;
    void* block = malloc(image.size());
    memcpy(block, image.data(), image.size());
    memset((void*)ini, 0, sizeof *ini);
    if (!ini->InitFromImage("ui", block, (int)image.size(), 0, nullptr)) {
        *error = path + ": not a compiled ini file";
        return false;
    }
    return true;
}

bool DumpFile(DumpState& st, const std::string& path, UIObject* obj, int depth);

// The lines of one object's block, read by a scratch object of its class.
bool DumpBlock(DumpState& st, QVIni* ini, QVIniLine* first, UIObject* obj, int depth) {
    const std::string pad(depth * 4, ' ');
    for (QVIniLine* l = first; l; l = ini->GetNextLine(l)) {
        const char* field = l->GetFieldName();
        // Only a container treats "include" and class names specially. In any other object such a
        // line goes to LoadLine like the rest.
        if (obj->IsContainer() && field && Str_CompareIgnoreCase(field, "include") == 0) {
            const char* name = l->GetString(0);
            std::vector<const char*> open;
            for (const std::string& f : st.open) open.push_back(f.c_str());
            // A null result means the include may be read; otherwise it is the reason, printed in
            // place of the file's contents.
            const char* why = name ? UI_RefuseInclude(name, open.data(), (int)open.size()) : "no file named";
            Put(st.out, {pad, "include ", name ? name : "", why ? " (not read: " : "", why ? why : "", why ? ")" : "", "\n"});
            // The included file gets the same obj, so its lines load into the object that holds
            // the include line, printed one level deeper.
            if (!why && !DumpFile(st, name, obj, depth + 1)) return false;
            continue;
        }
        UIObjectDescriptor* d = obj->IsContainer() ? UIObjectDescriptor::Find(field) : nullptr;
        if (d) {
            UIObject* child = d->CreateInstance();
            QVIniLine* sub = ini->GetSubLine(l);
            std::string id;
            // Looks ahead for the id because the child's heading is printed before its lines are
            // read. If several id lines have a value, the last one wins.
            for (QVIniLine* s = sub; s; s = ini->GetNextLine(s))
                if (s->IsField("id") && s->GetString(0)) id = s->GetString(0);
            Put(st.out, {pad, d->pName, id.empty() ? "" : " \"", id, id.empty() ? "" : "\"", "\n"});
            // The result is kept so that the child is destroyed on failure as well as on success.
            const bool ok = DumpBlock(st, ini, sub, child, depth + 1);
            child->Destroy();
            if (!ok) return false;
            continue;
        }
        const bool known = obj->LoadLine(l);
        Put(st.out, {pad, field ? field : "", l->dataCount > 0 ? " = " : "", l->dataCount > 0 ? Values(l) : "",
                     known ? "" : "    (unknown line)", "\n"});
        // Event blocks: their target, message and argument lines.
        for (QVIniLine* s = known ? ini->GetSubLine(l) : nullptr; s; s = ini->GetNextLine(s)) {
            const char* f = s->GetFieldName();
            // These names must match in exact case, unlike "include" above.
            const bool part = f && (!strcmp(f, "target") || !strcmp(f, "message") || !strcmp(f, "argument"));
            Put(st.out, {pad, "    ", f ? f : "", " = ", Values(s), part ? "" : "    (unknown line)", "\n"});
            // A message name that resolves to 0 gets a note, unless it is "None" in any case,
            // which asks for no message.
            if (part && !strcmp(f, "message") && GetMessageFromString(s->GetString(0)) == 0 &&
                Str_CompareIgnoreCase(s->GetString(0) ? s->GetString(0) : "", "None") != 0)
                Put(st.out, {pad, "        (no such message: the event does nothing)\n"});
        }
    }
    return true;
}

bool DumpFile(DumpState& st, const std::string& name, UIObject* obj, int depth) {
    // Nested includes are also resolved against the outermost file's folder. From "disc/main.ui",
    // an include of "menu.ui" tries "disc/menu.ui" and then "disc/menu.ui.bni".
    const std::string path = st.open.empty() ? name : st.folder + "/" + name;
    QVIni ini;
    std::string text = path, err;
    if (!Open(path, &ini, &err) && !Open(path + ".bni", &ini, &err)) {
        // open is empty only for the outermost file, so only that one can fail the dump. A missing
        // include is noted in the output and the walk goes on.
        if (st.open.empty()) {
            *st.error = err;
            return false;
        }
        Put(st.out, {std::string(depth * 4, ' '), "(", name, " is missing: nothing included)\n"});
        return true;
    }
    // Pushed for the length of the block and popped after it, so open lists the current include
    // chain and not every file read so far.
    st.open.push_back(name);
    QVIniLine* first = ini.GetFirstLine();
    if (st.open.size() == 1) *st.out += std::string(first && first->GetFieldName() ? first->GetFieldName() : "") + "\n";
    // The objects sit under the file's first line, whose own name is the heading printed for the
    // outermost file. With no first line the block is null and DumpBlock prints nothing.
    const bool ok = DumpBlock(st, &ini, first ? ini.GetSubLine(first) : nullptr, obj, depth);
    st.open.pop_back();
    ini.Deinit();
    return ok;
}

}  // namespace

bool UITool_Dump(const std::string& path, std::string* out, std::string* error) {
    UIStringTable strings;
    strings.Init(64 * 1024);
    // The table is made current before any object exists and is put back only after the root is
    // destroyed, so objects live entirely within its lifetime. The classes must be registered
    // before DumpFile, as DumpBlock looks them up by name.
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    // The classes the game registers: the framework's (UISystem::Init), the
    // widget library's (menu roots among them) and the save menus'.
    UISystem* root = ui_cast<UISystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
    UITools_RegisterAll();
    MemoryCard_RegisterScreens();
    DumpState st;
    const size_t slash = path.rfind('/');
    // "a/b.ui" gives "a", "b.ui" gives ".", and "/b.ui" gives "/" because a slash at position 0
    // still keeps one character.
    st.folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    st.out = out;
    st.error = error;
    const bool ok = DumpFile(st, path, root, 1);
    root->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
    return ok;
}

namespace {

int UIToolMain(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool ui dump FILE\n");
        return 2;
    }
    std::string out, error;
    // The tree is collected in out and printed only on success, so a failed dump sends nothing to
    // stdout.
    if (!UITool_Dump(argv[1], &out, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fputs(out.c_str(), stdout);
    return 0;
}

QVToolCommand sUICommand("ui", "dump FILE", UIToolMain,
                         "FILE: a UI file, its text (\".ui\") or compiled (\".bni\"); files it includes are read from\n"
                         "its folder, by the included name or that name with \".bni\". Prints the tree the game builds:\n"
                         "each object's class and id, the lines its class reads, its events' target, message and\n"
                         "argument lines, and every line no class reads, marked \"(unknown line)\".\n");

}  // namespace
