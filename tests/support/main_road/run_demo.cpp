// Runs the demo application headless, the way a single-form host runs it: the demo
// folder served over loopback, the platform started on its start document, the order
// placed by the first form, the second form opened, the button's group of transactions
// run, then a second start over the same cache. Each step is printed as it happens.
//
//   run_demo [DEMO_FOLDER]      exit 0 when every step was reached, 1 otherwise
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_MainForm.h"
#include "xe_main_road.h"

namespace {

using namespace xemainroad;

// The server prints from its own thread: one write per line keeps lines whole.
void Print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The arguments of a recorded host call "Name(a,b,c)"; the last one keeps any commas.
std::vector<std::string> Arguments(const std::string& call, size_t count) {
    std::vector<std::string> out;
    size_t at = call.find('(') + 1;
    const size_t end = call.size() - 1;
    while (out.size() + 1 < count) {
        const size_t comma = call.find(',', at);
        if (comma == std::string::npos || comma > end) break;
        out.push_back(call.substr(at, comma - at));
        at = comma + 1;
    }
    out.push_back(call.substr(at, end - at));
    return out;
}

// The steps worth a line of their own; everything else the host and server see is left
// out of the printed story.
void Narrate(const std::string& step) {
    if (StartsWith(step, "server: ")) {
        const std::string what = step.substr(8);
        if (what.size() > 6 && what.compare(what.size() - 6, 6, "-> 304") == 0)
            Print("  cache hit: " + what.substr(0, what.size() - 7) + " is unchanged (304)");
        else
            Print("  server: " + what);
        return;
    }
    if (!StartsWith(step, "host: ")) return;
    const std::string call = step.substr(6);
    if (StartsWith(call, "OnBeforeNavigate(PellMain,")) {
        Print("start document: " + Arguments(call, 3)[1]);
    } else if (StartsWith(call, "OnNavigateComplete(PellMain,")) {
        Print("application started: " + Arguments(call, 3)[1]);
    } else if (StartsWith(call, "OnNavigateComplete(PellForm,")) {
        const std::vector<std::string> a = Arguments(call, 3);
        Print("form opened: " + a[1] + " (" + a[2] + ")");
    } else if (StartsWith(call, "OnAddLog(") && call.size() > 13 &&
               call.compare(call.size() - 4, 4, "\n,2)") == 0) {
        // A script's trace: the text without the line end the form gave it.
        Print("trace: " + call.substr(9, call.size() - 13));
    } else if (StartsWith(call, "OnLoadFail(")) {
        Print("load failed: " + call);
    }
}

std::string Join(const std::vector<std::string>& values, const char* separator) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? separator : "") + values[i];
    return out;
}

void PrintRows(Xe_Container* form, const std::string& dataset) {
    Print("  " + dataset + " columns: " + Join(Road::Columns(form, dataset), ", "));
    for (const std::vector<std::string>& row : Road::Rows(form, dataset))
        Print("  " + dataset + " row: " + Join(row, ", "));
}

std::string Var(Xe_Container* form, const std::string& name) {
    const std::string v = Road::Var(form, name);
    return v == "<none>" ? std::string() : v;
}

// "svc|code|message" of a callback, printed once it is there.
void PrintAnswer(const std::string& what, const std::string& log) {
    const size_t a = log.find('|'), b = log.find('|', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) {
        Print(what + ": " + log);
        return;
    }
    Print(what + " " + log.substr(0, a) + " answered: code " + log.substr(a + 1, b - a - 1) +
          ", message \"" + log.substr(b + 1) + "\"");
}

// One start of the application up to its second form; the first run also clicks the
// button. False when a step was not reached in time.
bool RunOnce(const Environment& env, FolderServer& server, bool click) {
    Road road(env, Narrate);
    if (road.Start(server.Url("start.xml")) != 0) {
        Print("the start document could not be asked for");
        return false;
    }
    Xe_Container* main = nullptr;
    if (!road.RunUntil([&] { return (main = road.FormOf("")) && !Var(main, "doneLog").empty(); })) {
        Print("the order was not answered in time");
        return false;
    }
    const std::string done = Var(main, "doneLog");
    PrintAnswer("transaction", done);
    PrintRows(main, "ds_out");
    Print("  bound edit edName shows: " + Road::Text(main, "edName"));
    Xe_Container* second = nullptr;
    if (!road.RunUntil([&] {
            return (second = road.FormOf("app::second.xml")) && !Var(second, "shown").empty();
        })) {
        Print("the second form did not show the order's greeting in time");
        return false;
    }
    Print("  second form shows: " + Road::Text(second, "stGreeting"));
    if (!click) return true;

    Print("click on btnRun: a group of two transactions, callbacks in entry order");
    if (!road.Click(main, "btnRun")) {
        Print("the button has no window");
        return false;
    }
    if (!road.RunUntil([&] { return !Var(main, "groupResult").empty(); })) {
        Print("the group did not end in time");
        return false;
    }
    Print("  callbacks in order: " + Var(main, "steps"));
    PrintRows(main, "ds_items");
    PrintRows(main, "ds_stock");
    const std::string group = Var(main, "groupResult");
    const size_t bar = group.find('|');
    Print("group result: code " + group.substr(0, bar) + ", " +
          (bar == std::string::npos ? std::string() : group.substr(bar + 1)));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "samples/demo";
    Environment env;
    if (!env.Ok()) {
        Print("the private folders of the run could not be made");
        return 1;
    }
    FolderServer server(folder, Narrate);
    if (server.Served("start.xml").empty()) {
        Print("no start document in " + folder);
        return 1;
    }
    Print("demo " + folder + " served at " + server.Origin());
    Print("== cold start (empty cache)");
    if (!RunOnce(env, server, true)) return 1;
    Print("== warm start (same cache, new platform)");
    if (!RunOnce(env, server, false)) return 1;
    Print("done");
    return 0;
}
