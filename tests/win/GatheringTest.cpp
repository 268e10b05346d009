// Gathering the areas side by side: order and dependencies kept, a faulting area costs only
// itself, and a report gathered side by side says what one gathered one after another says.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "HXL_Console.h"
#include "HXL_Gathering.h"
#include "HXL_Processes.h"
#include "ReportXml.h"

namespace {

using hxl::TGathering;

TEST(Gathering, OneAfterAnotherRunsOnTheCallerInTheOrderAdded) {
  std::vector<std::string> ran;
  std::vector<DWORD> threads;
  TGathering gathering(false);
  for (const char* name : {"Devices", "CPU", "Memory", "OS"}) {
    auto work = [&ran, &threads, name] {
      ran.push_back(name);
      threads.push_back(GetCurrentThreadId());
    };
    if (std::string(name) == "CPU")
      gathering.AddOnCaller(name, work, nullptr);
    else
      gathering.Add(name, work, nullptr);
  }
  gathering.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"Devices", "CPU", "Memory", "OS"}));
  for (DWORD id : threads) EXPECT_EQ(id, GetCurrentThreadId());
  ASSERT_EQ(gathering.Timings().size(), 4u);
  for (const auto& t : gathering.Timings()) EXPECT_TRUE(t.completed) << t.name;
}

TEST(Gathering, SideBySideOverlapsTheCallersAreaAndKeepsDependencies) {
  // The caller's area sleeps like the clock window; the others run meanwhile. "Network" reads
  // what "Devices" wrote, so it must start after Devices has ended, however slow that is.
  volatile LONG devicesDone = 0, networkSawDevices = -1, othersDuringClock = 0, clockRunning = 0;
  DWORD callerThread = 0;
  TGathering gathering(true);
  gathering.Add("Devices", [&] {
    Sleep(60);
    InterlockedExchange(&devicesDone, 1);
  }, nullptr);
  gathering.AddOnCaller("CPU", [&] {
    callerThread = GetCurrentThreadId();
    InterlockedExchange(&clockRunning, 1);
    Sleep(150);
    InterlockedExchange(&clockRunning, 0);
  }, nullptr);
  // A worker may take an area before the calling thread has entered its own: each waits up to
  // 100 ms for the clock window to begin, and counts if it runs meanwhile.
  for (const char* name : {"Memory", "OS", "Disk"})
    gathering.Add(name, [&] {
      for (int i = 0; i < 100 && !clockRunning; ++i) Sleep(1);
      if (clockRunning) InterlockedIncrement(&othersDuringClock);
    }, nullptr);
  gathering.Add("Network", [&] { InterlockedExchange(&networkSawDevices, devicesDone); }, nullptr, "Devices");
  const double start = hxl::NowMs();
  gathering.Run();
  const double took = hxl::NowMs() - start;
  EXPECT_EQ(callerThread, GetCurrentThreadId());
  EXPECT_EQ(networkSawDevices, 1);
  EXPECT_GE(othersDuringClock, 1);
  EXPECT_LT(took, 150 + 60 + 100) << "the areas did not overlap the clock window";
  for (const auto& t : gathering.Timings()) EXPECT_TRUE(t.completed) << t.name;
}

TEST(Gathering, CallerWorkRunsFirstAndWaitsForTheAreasItNeeds) {
  // The overview window builds itself while the areas gather: the calling thread starts with its
  // work, the caller's area (the clock window) goes to a worker, and the work can wait for the
  // area a page shows. Both ways of gathering, and a work that throws after all areas ended.
  for (bool sideBySide : {true, false})
    for (bool throws : {false, true}) {
      SCOPED_TRACE(std::string(sideBySide ? "side by side" : "one after another") + (throws ? ", throws" : ""));
      volatile LONG devicesDone = 0, clockDone = 0, sawDevices = -1, clockBeforeWork = -1;
      DWORD clockThread = 0, workThread = 0;
      TGathering gathering(sideBySide);
      gathering.Add("Devices", [&] {
        Sleep(40);
        InterlockedExchange(&devicesDone, 1);
      }, nullptr);
      gathering.AddOnCaller("CPU", [&] {
        clockThread = GetCurrentThreadId();
        Sleep(100);
        InterlockedExchange(&clockDone, 1);
      }, nullptr);
      gathering.SetCallerWork([&] {
        workThread = GetCurrentThreadId();
        clockBeforeWork = clockDone;
        gathering.WaitFor("nothing of that name");
        gathering.WaitFor("Devices");
        sawDevices = devicesDone;
        if (throws) throw std::runtime_error("window failed");
      });
      bool thrown = false;
      try {
        gathering.Run();
      } catch (const std::runtime_error&) {
        thrown = true;
      }
      EXPECT_EQ(thrown, throws);
      EXPECT_EQ(workThread, GetCurrentThreadId());
      EXPECT_EQ(sawDevices, 1);
      EXPECT_EQ(clockDone, 1);
      if (sideBySide) {
        EXPECT_NE(clockThread, GetCurrentThreadId());
        EXPECT_EQ(clockBeforeWork, 0) << "the work waited for the clock window";
      }
      for (const auto& t : gathering.Timings()) EXPECT_TRUE(t.completed) << t.name;
    }
}

TEST(Gathering, EarlyAreasStartBeforeTheRest) {
  volatile LONG started = 0;
  LONG earlyRank = -1;
  TGathering gathering(true);
  for (int i = 0; i < 8; ++i)
    gathering.Add("Short", [&] {
      InterlockedIncrement(&started);
      Sleep(20);
    }, nullptr);
  gathering.AddEarly("Long", [&] { earlyRank = InterlockedIncrement(&started) - 1; }, nullptr);
  gathering.Run();
  // Taken first by whichever worker (or the caller) comes first: at most the workers and the
  // caller have started before it.
  EXPECT_GE(earlyRank, 0);
  EXPECT_LT(earlyRank, 4);
}

TEST(Gathering, AFaultOrExceptionCostsOnlyItsArea) {
  for (bool sideBySide : {false, true}) {
    int resets = 0, afterFault = 0, afterThrow = 0;
    TGathering gathering(sideBySide);
    gathering.Add("Faults", [] { *static_cast<volatile int*>(nullptr) = 1; }, [&] { ++resets; });
    gathering.Add("AfterFault", [&] { ++afterFault; }, nullptr, "Faults");
    gathering.AddOnCaller("Throws", [] { throw std::runtime_error("inside"); }, [&] { ++resets; });
    gathering.Add("AfterThrow", [&] { ++afterThrow; }, nullptr);
    gathering.Run();
    const auto& t = gathering.Timings();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_FALSE(t[0].completed);
    EXPECT_EQ(t[0].reason, "access violation (C0000005)");
    EXPECT_TRUE(t[1].completed);
    EXPECT_FALSE(t[2].completed);
    EXPECT_EQ(t[2].reason, "inside");
    EXPECT_TRUE(t[3].completed);
    EXPECT_EQ(resets, 2) << sideBySide;
    EXPECT_EQ(afterFault, 1);
    EXPECT_EQ(afterThrow, 1);
  }
}

// Values that change between two gatherings by nature (free amounts, loads, clocks, times, the
// running processes with their handles and windows) are blanked before comparing.
std::string Masked(const hxl::TStringList& report) {
  static const std::regex varying(
      "(<data name=\"[A-Za-z0-9]*(Free|Load|Frequency|Clusters|UpTime|Uptime|LastBoot)[A-Za-z0-9]*\"[^>]*>)[^<]*");
  std::string text;
  bool inProcesses = false;
  for (const auto& line : report) {
    if (line.compare(0, 12, "<ProcessList") == 0) inProcesses = true;
    if (!inProcesses) text += std::regex_replace(line, varying, "$1#") + "\n";
    if (line.compare(0, 14, "</ProcessList>") == 0) inProcesses = false;
  }
  return text;
}

TEST(Gathering, SideBySideWritesWhatOneAfterAnotherWrites) {
  // A first gathering pays what the system sets up on first use (its display driver may list
  // other modes before it has started).
  {
    hxl::THXL warmUp(0xFFFFFFFFu);
    warmUp.RefreshData();
  }
  hxl::TStringList reports[2];
  for (int sideBySide = 0; sideBySide < 2; ++sideBySide) {
    hxl::THXL aggregate(0xFFFFFFFFu);
    aggregate.SetSideBySide(sideBySide != 0);
    aggregate.RefreshData();
    for (const auto& t : aggregate.Timings()) EXPECT_TRUE(t.completed) << t.name;
    aggregate.Report(reports[sideBySide]);
  }
  EXPECT_EQ(Masked(reports[0]), Masked(reports[1]));
  EXPECT_GT(reports[0].Count(), 20);
}

TEST(Gathering, AFailedAreaIsWrittenMarkedAndTheOthersAsGathered) {
  // A fault in one area and an exception in another, both ways of gathering: the report holds
  // every other area as a report without the failures holds it, and each failed area's element
  // with its reason and nothing inside.
  const uint32_t areas = 0x3FFEFu;  // every area but the network (its lookups vary by the run)
  hxl::TStringList reference;
  {
    hxl::THXL aggregate(areas);
    aggregate.RefreshData();
    aggregate.Report(reference);
  }
  for (bool sideBySide : {false, true}) {
    hxl::THXL aggregate(areas);
    aggregate.SetSideBySide(sideBySide);
    aggregate.SetAreaHook([](const std::string& area) {
      if (area == "Memory") *static_cast<volatile int*>(nullptr) = 1;
      if (area == "Display") throw std::runtime_error("the driver answered badly");
    });
    aggregate.RefreshData();
    EXPECT_FALSE(aggregate.Completed());
    EXPECT_EQ(aggregate.FailureOf("Memory"), "access violation (C0000005)");
    EXPECT_EQ(aggregate.FailureOf("Display"), "the driver answered badly");
    EXPECT_EQ(aggregate.FailureOf("CPU"), "");
    hxl::TStringList report;
    aggregate.Report(report);
    pugi::xml_document doc;
    std::string error;
    ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
    const pugi::xml_node classes = doc.child("classes");
    EXPECT_STREQ(classes.child("Memory").attribute("error").value(), "access violation (C0000005)");
    EXPECT_STREQ(classes.child("Memory").attribute("classname").value(), "TMemory");
    EXPECT_FALSE(classes.child("Memory").first_child());
    EXPECT_STREQ(classes.child("Display").attribute("error").value(), "the driver answered badly");
    EXPECT_FALSE(classes.child("Display").first_child());
    // The rest as without the failures.
    std::string expected = Masked(reference), got = Masked(report);
    for (const char* failed : {"Memory", "Display"}) {
      const std::string open = std::string("<") + failed + " classname=";
      const std::string close = std::string("</") + failed + ">\n";
      for (std::string* text : {&expected, &got}) {
        const size_t from = text->find(open), to = text->find(close, from);
        ASSERT_NE(to, std::string::npos) << failed;
        text->erase(from, to + close.size() - from);
      }
    }
    EXPECT_EQ(expected, got) << sideBySide;
  }
}

TEST(Gathering, EveryAreaOfTheTableWritesItsElementInReportOrder) {
  // The elements the collectors write are the ones the table names (a failed area is written
  // by the table's names alone), and they follow the table's report order.
  hxl::THXL aggregate(hxl::AllAreas());
  aggregate.RefreshData();
  hxl::TStringList report;
  aggregate.Report(report);
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(hxltest::ParseReport(report.Text(), doc, error)) << error;
  std::vector<std::string> written, expected;
  for (pugi::xml_node n : doc.child("classes").children())
    for (const hxl::TAreaRow& area : hxl::kAreas)
      if (std::string(n.name()) == area.Element()) {
        written.push_back(n.name());
        EXPECT_STREQ(n.attribute("classname").value(), area.className);
      }
  for (size_t row : hxl::kReportOrder) expected.push_back(hxl::kAreas[row].Element());
  EXPECT_EQ(written, expected);
  std::vector<std::string> gathered, gatheringOrder;
  for (const auto& t : aggregate.Timings()) gathered.push_back(t.name);
  for (size_t row : hxl::kGatheringOrder) gatheringOrder.push_back(hxl::kAreas[row].name);
  EXPECT_EQ(gathered, gatheringOrder);
}

// Each reported process's lasting fields (name, image, parent) by its PID.
std::map<std::string, std::string> ProcessesByPID(const hxl::TStringList& report) {
  static const std::regex field("<data name=\"(PID|ParentPID|Name|ImageName)\" type=\"[a-z]*\">([^<]*)</data>");
  std::map<std::string, std::string> out;
  bool inProcesses = false;
  int depth = 0;
  std::string pid, fields;
  for (const auto& line : report) {
    if (line.compare(0, 12, "<ProcessList") == 0) inProcesses = true;
    if (!inProcesses) continue;
    if (line.compare(0, 9, "<section ") == 0 && depth++ == 0) pid.clear(), fields.clear();
    std::smatch m;
    if (depth == 1 && std::regex_search(line, m, field)) {
      if (m[1] == "PID") pid = m[2];
      fields += m[1].str() + "=" + m[2].str() + ";";
    }
    if (line == "</section>" && --depth == 0) out[pid] = fields;
    if (line.compare(0, 14, "</ProcessList>") == 0) break;
  }
  return out;
}

TEST(Gathering, AReportOnlyGatheringWritesWhatAFullOneWrites) {
  // Gathered only for the report, the areas skip what the report never shows (process modules,
  // tokens, handles, services, windows) and walk the drives before writing: the report is the same.
  hxl::TStringList reports[2];
  for (int reportOnly = 0; reportOnly < 2; ++reportOnly) {
    hxl::THXL aggregate(0xFFFFFFFFu);
    aggregate.SetReportOnly(reportOnly != 0);
    aggregate.RefreshData();
    for (const auto& t : aggregate.Timings()) EXPECT_TRUE(t.completed) << t.name;
    aggregate.Report(reports[reportOnly]);
    if (reportOnly) {
      EXPECT_EQ(aggregate.ProcessList()->HandleCount(), 0);
    } else {
      EXPECT_GT(aggregate.ProcessList()->HandleCount(), 0);
    }
  }
  EXPECT_EQ(Masked(reports[0]), Masked(reports[1]));
  EXPECT_NE(Masked(reports[1]).find("<Disk "), std::string::npos);
  // Processes may come and go between the two; those in both are written alike.
  const auto full = ProcessesByPID(reports[0]), reported = ProcessesByPID(reports[1]);
  size_t common = 0, withPath = 0;
  for (const auto& p : reported) {
    const auto other = full.find(p.first);
    if (other == full.end()) continue;
    ++common;
    EXPECT_EQ(p.second, other->second);
    if (p.second.find("ImageName=C:\\") != std::string::npos) ++withPath;
  }
  EXPECT_GE(withPath, 3u);
  EXPECT_GE(common + 2, reported.size());
}

}  // namespace
