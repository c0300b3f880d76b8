// The side files in a temporary configuration folder: the exact record
// texts, reading with inherited keys and default marks, client tables with
// broken lines, the four naming cases, names that are not bare, and the
// check that blanks shared names.
#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>
#include "applet/config/apps_sect.h"
#include "applet/config/config_testing.h"
#include "applet/config/driver_pdf_edit.h"
#include "platform/win32/msgbox.h"

namespace {
using SideFiles = ConfigFolder;

TEST(SideFileRecords, BridgedAndRoutedRecordTexts) {
  AtmBridgedPvc ubr;
  ubr.VC = 33;
  ubr.Default = 7;  // any non-zero mark is written as 1
  ubr.Addr = macAddress{{0, 0x60, 0x8c, 1, 2, 3}};
  ubr.Encap = 1;
  ubr.traffic.PCR = 1000;
  ubr.Rate_Units = rateUnits{{2, 1, 3, 0}};
  std::ostringstream os;
  writeBridgedPvcRecord(os, ubr);
  EXPECT_EQ(os.str(),
            "[PVC\n"
            "\tVC         = 33\n"
            "\tDefault    = 1\n"
            "\tAddr       = 00608c010203\n"
            "\tEncap      = 1\n"
            "\tBcast      = 0\n"
            "\tSrv_Cls    = 3\n"
            "\tPCR        = 1000\n"
            "\tRate_Units = 02010300\n"
            "]\n");

  AtmBridgedPvc abr = ubr;
  abr.Default = 0;
  abr.traffic.Srv_Cls = 2;
  std::ostringstream os2;
  writeBridgedPvcRecord(os2, abr);
  EXPECT_NE(os2.str().find("\tRate_Units = 02010300\n"
                           "\tMCR        = 0\n"
                           "\tICR        = 352768\n"
                           "\tTBE        = 16777215\n"
                           "\tFRTT       = 16777215\n"
                           "\tNRM_n      = 4\n"
                           "\tTRM_n      = 7\n"
                           "\tADTF_n     = 50\n"
                           "\tCDF_n      = 3\n"
                           "\tRIF_n      = 15\n"
                           "\tRDF_n      = 11\n"
                           "]\n"),
            std::string::npos)
      << os2.str();

  AtmRoutedPvc routed;
  routed.Addr.parse("192.168.1.20");
  routed.VC = 40;
  routed.Bcast = 1;
  routed.traffic.Srv_Cls = 2;  // no ABR keys for routed PVCs
  std::ostringstream os3;
  writeRoutedPvcRecord(os3, routed);
  EXPECT_EQ(os3.str(),
            "[PVC\n"
            "\tVC         = 40\n"
            "\tAddr       = 192.168.1.20\n"
            "\tEncap      = 0\n"
            "\tBcast      = 1\n"
            "\tSrv_Cls    = 2\n"
            "\tPCR        = 352768\n"
            "\tRate_Units = 01010100\n"
            "]\n");
}

TEST_F(SideFiles, BridgedFileInheritsMissingKeysAndKeepsOneDefault) {
  put("[Adapter0\n\t[LEC2\n\t\tConfig = 1\n\t\tPvcConfFile = my.pvc\n\t]\n"
      "\t[LEC3\n\t\tPvcConfFile = other.pvc\n\t]\n]\n");
  put("[PVC\n\tVC = 40\n\tDefault = 1\n\tSrv_Cls = 2\n\tMCR = 123\n\tICR = 456\n\tPCR = 0\n]\n\n"
      "[PVC\n\tVC = 41\n\tSrv_Cls = 3\n\tPCR = 900\n]\n\n"
      "[PVC\n\tVC = 42\n\tDefault = 1\n]\n",
      "my.pvc");
  put("[PVC\n\tVC = 50\n\tDefault = 1\n]\n", "other.pvc");
  DriverPdfEdit(nullptr, false, *model_).ReadPdf();

  const AtmLEC& lec = model_->lec[0][2];
  ASSERT_EQ(lec.pvcs.entries(), 3u);
  EXPECT_EQ(lec.pvcs.at(0).traffic.PCR, 352768u);  // 0: the line rate
  EXPECT_EQ(lec.pvcs.at(0).Default, 1);
  EXPECT_EQ(lec.defaultPvc, 0);
  // The UBR record inherits the ABR values the writer left out, and the mark is dropped.
  EXPECT_EQ(lec.pvcs.at(1).traffic.MCR, 123u);
  EXPECT_EQ(lec.pvcs.at(1).traffic.ICR, 456u);
  EXPECT_EQ(lec.pvcs.at(1).Default, 0);
  EXPECT_EQ(lec.pvcs.at(2).Default, 0);  // a second mark
  EXPECT_EQ(lec.pvcs.at(2).traffic.PCR, 900u);

  // A client that is not PVC only keeps no mark.
  const AtmLEC& svc = model_->lec[0][3];
  ASSERT_EQ(svc.pvcs.entries(), 1u);
  EXPECT_EQ(svc.pvcs.at(0).Default, 0);
  EXPECT_EQ(svc.defaultPvc, -1);
}

TEST_F(SideFiles, RoutedFileAndClientTable) {
  put("[Adapter1\n\t[IP15770\n\t\tPvcConfFile = routes\n\t]\n"
      "\t[LES4\n\t\tElanTbl = clients\n\t]\n]\n");
  put("[PVC\n\tVC = 60\n\tAddr = 10.1.2.3\n\tEncap = 1\n]\n\n[PVC\n\tBcast = 1\n]\n", "routes");
  // A broken line is skipped; the last line has no line end.
  put("0060a1b2c3d4/01\nnot a client\n 00 a0 3e 00 00 01 / 0f\n0060a1b2c3/01\nffffffffffff/ff", "clients");
  DriverPdfEdit(nullptr, false, *model_).ReadPdf();

  const AtmIP1577& ip = model_->ip1577[1];
  ASSERT_EQ(ip.pvcs.entries(), 2u);
  EXPECT_EQ(ip.pvcs.at(0).VC, 60);
  EXPECT_EQ(ip.pvcs.at(0).Addr.octets[3], 3);
  EXPECT_EQ(ip.pvcs.at(1).VC, 60);  // inherited
  EXPECT_EQ(ip.pvcs.at(1).Addr.octets[0], 10);
  EXPECT_EQ(ip.pvcs.at(1).Bcast, 1);

  const EsiSelectorList& clients = model_->les[1][4].clients;
  ASSERT_EQ(clients.entries(), 3u);
  EXPECT_TRUE(clients.at(0) == (esiSelector{{0, 0x60, 0xa1, 0xb2, 0xc3, 0xd4, 1}}));
  EXPECT_TRUE(clients.at(1) == (esiSelector{{0, 0xa0, 0x3e, 0, 0, 1, 0x0f}}));
  EXPECT_TRUE(clients.at(2) == (esiSelector{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}}));
}

TEST_F(SideFiles, NamesThatAreNotBareAreIgnored) {
  put("outside", "../secret");
  put("[Adapter0\n\t[LEC0\n\t\tPvcConfFile = ..\\..\\secret\n\t]\n"
      "\t[LES0\n\t\tElanTbl = C:\\boot.ini\n\t]\n"
      "\t[IP15770\n\t\tPvcConfFile = /etc/passwd\n\t]\n]\n");
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.ReadPdf();
  EXPECT_STREQ(model_->lec[0][0].pvcFile, "");
  EXPECT_STREQ(model_->les[0][0].clientTableFile, "");
  EXPECT_STREQ(model_->ip1577[0].pvcFile, "");
  EXPECT_NE(log().find("not a bare file name"), std::string::npos);
  // Saved with a list, the default name applies.
  model_->lec[0][0].pvcs.append(AtmBridgedPvc{});
  edit.WriteLink(0);
  EXPECT_STREQ(model_->lec[0][0].pvcFile, "pvcconf0.0");
  EXPECT_TRUE(exists("pvcconf0.0"));
  EXPECT_NE(get().find("\t\tPvcConfFile = pvcconf0.0\n"), std::string::npos);
  EXPECT_EQ(get("../secret"), "outside");
}

// The four naming cases, as the section writer and the file writer see them.
TEST_F(SideFiles, NamingKeysFollowTheList) {
  put("[Adapter0\n"
      "\t[LEC0\n\t\tPvcConfFile = pvcconf0.0\n\t]\n"   // emptied, default name
      "\t[LEC1\n\t\tPvcConfFile = mine\n\t]\n"         // emptied, own name
      "\t[LEC2\n\t\tPvcConfFile = theirs\n\t]\n"       // filled, own name
      "\t[LEC3\n\t]\n"                                 // filled, no name
      "]\n");
  put("[PVC\n\tVC = 1\n]\n", "pvcconf0.0");
  put("[PVC\n\tVC = 2\n]\n", "mine");
  put("[PVC\n\tVC = 3\n]\n", "theirs");
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.ReadPdf();
  model_->lec[0][0].pvcs.clear();
  model_->lec[0][1].pvcs.clear();
  model_->lec[0][3].pvcs.append(AtmBridgedPvc{});
  edit.WriteLink(0);

  struct Case {
    int client;
    const char* name;         // in the model after the write
    const char* keyLine;      // in plconf
    const char* file;
    bool fileExists;
  } cases[] = {
      {0, "", "\t\tPvcConfFile = \n", "pvcconf0.0", false},
      {1, "mine", "\t\tPvcConfFile = mine\n", "mine", false},  // the key stays, the file goes
      {2, "theirs", "\t\tPvcConfFile = theirs\n", "theirs", true},
      {3, "pvcconf0.3", "\t\tPvcConfFile\t= pvcconf0.3\n", "pvcconf0.3", true},
  };
  const std::string text = get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    EXPECT_STREQ(model_->lec[0][c.client].pvcFile, c.name);
    EXPECT_NE(text.find(c.keyLine), std::string::npos) << text;
    EXPECT_EQ(exists(c.file), c.fileExists);
  }
}

// A name the reader leaves unread (one character) is not the list's file:
// the writer neither deletes nor replaces it. A name that is a folder
// cannot hold the list: that save is told.
TEST_F(SideFiles, TheWriterTouchesOnlyFilesTheReaderRead) {
  put("[Adapter0\n\t[LEC0\n\t\tPvcConfFile = x\n\t]\n\t[LEC1\n\t\tPvcConfFile = folder\n\t]\n]\n");
  put("not a list of ours\n", "x");
  std::filesystem::create_directory(dir_ / "folder");
  win32::ScriptedMessageBoxes boxes;
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.ReadPdf();
  EXPECT_TRUE(model_->lec[0][0].pvcs.isEmpty());
  edit.WriteLink(0);
  EXPECT_EQ(get("x"), "not a list of ours\n");
  EXPECT_FALSE(edit.reportSaveFailure());

  model_->lec[0][0].pvcs.append(AtmBridgedPvc{});
  model_->lec[0][1].pvcs.append(AtmBridgedPvc{});
  edit.WriteLink(0);
  EXPECT_EQ(get("x"), "not a list of ours\n");
  EXPECT_TRUE(exists("pvcconf0.0"));  // the list went to its default name
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  EXPECT_TRUE(edit.reportSaveFailure());
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_NE(boxes.shown()[0].text.find("folder"), std::string::npos) << boxes.shown()[0].text;
}

TEST_F(SideFiles, SharedNamesAreBlankedEverywhere) {
  put("[Adapter0\n\t[LEC0\n\t\tPvcConfFile = shared\n\t]\n\t[LEC5\n\t\tPvcConfFile = solo\n\t]\n]\n"
      "[Adapter3\n\t[LES2\n\t\tElanTbl = shared\n\t]\n\t[IP15770\n\t\tPvcConfFile = shared\n\t]\n]\n");
  put("[PVC\n\tVC = 1\n]\n", "shared");
  DriverPdfEdit(nullptr, false, *model_).ReadPdf();
  EXPECT_STREQ(model_->lec[0][0].pvcFile, "");
  EXPECT_STREQ(model_->les[3][2].clientTableFile, "");
  EXPECT_STREQ(model_->ip1577[3].pvcFile, "");
  EXPECT_STREQ(model_->lec[0][5].pvcFile, "solo");
  EXPECT_EQ(model_->lec[0][0].pvcs.entries(), 1u);  // the lists already read stay
  EXPECT_EQ(model_->ip1577[3].pvcs.entries(), 1u);
  EXPECT_NE(log().find("\tSAME [0][0] == [3][16] == 'shared' !!!\n"), std::string::npos) << log();
  EXPECT_NE(log().find("\tSAME [0][0] == [3][19] == 'shared' !!!\n\tBLANKING ORIGINAL!!!\n"),
            std::string::npos);
}
// LEC 0 keeps its PVCs in LEC 1's default name; LEC 1 gets PVCs but has no
// name yet. A restart must give both clients back their own lists.
TEST_F(SideFiles, ADefaultNameAnotherListUsesIsNotTaken) {
  put("[Adapter0\n\t[LEC0\n\t\tPvcConfFile = pvcconf0.1\n\t]\n\t[LEC1\n\t]\n]\n");
  put("[PVC\n\tVC = 100\n]\n", "pvcconf0.1");
  {
    DriverPdfEdit edit(nullptr, false, *model_);
    edit.ReadPdf();
    AtmBridgedPvc other;
    other.VC = 200;
    model_->lec[0][1].pvcs.append(other);
    edit.WriteLink(0);
  }
  EXPECT_STREQ(model_->lec[0][0].pvcFile, "pvcconf0.1");
  EXPECT_STRNE(model_->lec[0][1].pvcFile, "pvcconf0.1");
  EXPECT_STRNE(model_->lec[0][1].pvcFile, "");

  auto again = std::make_unique<AtmDevices>();
  DriverPdfEdit(nullptr, false, *again).ReadPdf();
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(again->lec[0][i].pvcs.entries(), 1u);
    EXPECT_EQ(again->lec[0][i].pvcs.at(0).VC, i == 0 ? 100 : 200);
    EXPECT_STREQ(again->lec[0][i].pvcFile, model_->lec[0][i].pvcFile);
  }
}

// After a cancelled Setup only the side files are written, and their naming
// keys as WriteLink would keep them.
TEST_F(SideFiles, SideFilesAloneNameTheirListsAsWriteLinkDoes) {
  put("[Adapter0\n\t[LEC0\n\t\tPvcConfFile = pvcconf0.0\n\t]\n\t[LEC1\n\t]\n\t[LES3\n\t]\n]\n");
  put("[PVC\n\tVC = 1\n]\n", "pvcconf0.0");
  DriverPdfEdit edit(nullptr, false, *model_);
  edit.ReadPdf();
  model_->lec[0][0].pvcs.clear();                   // emptied, default name
  model_->lec[0][1].pvcs.append(AtmBridgedPvc{});    // filled, no name
  model_->les[0][3].clients.append(esiSelector{});   // a mapping, no name
  model_->ip1577[0].pvcs.append(AtmRoutedPvc{});     // no section yet
  edit.WriteSideFileNames(0);
  edit.WriteRoutedPVCs(0);
  edit.WriteBridgedPVCs(0);
  edit.WriteMappedClients(0);
  const std::string text = get();
  for (const char* line : {"\t\tPvcConfFile = \n", "\t\tPvcConfFile\t= pvcconf0.1\n",
                           "\t\tElanTbl\t\t= lesconf0.3\n", "\t\tPvcConfFile\t= pvcconf0.32\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  EXPECT_FALSE(exists("pvcconf0.0"));
  for (const char* file : {"pvcconf0.1", "lesconf0.3", "pvcconf0.32"}) EXPECT_TRUE(exists(file)) << file;

  auto again = std::make_unique<AtmDevices>();
  DriverPdfEdit(nullptr, false, *again).ReadPdf();
  EXPECT_EQ(again->lec[0][0].pvcs.entries(), 0u);
  EXPECT_EQ(again->lec[0][1].pvcs.entries(), 1u);
  EXPECT_EQ(again->les[0][3].clients.entries(), 1u);
  EXPECT_EQ(again->ip1577[0].pvcs.entries(), 1u);
}

// Every place where a name becomes a file of the folder, which matches names
// without regard to case: after a save and a restart each list is back in
// its own file, no file of the configuration is lost, and no other file of
// the folder is written over.
TEST_F(SideFiles, NamesEqualUnderTheFoldersCaseRuleAreOneFile) {
  // A process id that is surely gone, for a name the temporary-file sweep knows.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = "PL" + std::to_string(gone);

  struct Case {
    const char* name;
    std::string plconf;                                   // the configuration at start
    std::vector<std::pair<std::string, int>> files;       // side files and their VC
    int addTo;                                            // client given a PVC (VC 200), -1 none
    int clearClient;                                      // client whose list is emptied, -1 none
    std::vector<std::pair<int, int>> want;                // client, VC of its one PVC after restart (0: empty)
    std::vector<std::string> present, absent;             // files after the save
  };
  const Case cases[] = {
      {"an own name in another case than a default name",
       "[Adapter0\n\t[LEC0\n\t\tPvcConfFile = PVCCONF0.1\n\t]\n\t[LEC1\n\t]\n]\n",
       {{"PVCCONF0.1", 100}}, 1, -1, {{0, 100}, {1, 200}}, {"PVCCONF0.1"}, {}},
      {"two own names that differ in case",
       "[Adapter0\n\t[LEC0\n\t\tPvcConfFile = Shared\n\t]\n\t[LEC1\n\t\tPvcConfFile = SHARED\n\t]\n]\n",
       {{"Shared", 100}}, -1, -1, {{0, 100}, {1, 100}}, {"pvcconf0.0", "pvcconf0.1"}, {}},
      {"an emptied list under its default name in capitals",
       "[Adapter0\n\t[LEC0\n\t\tPvcConfFile = PvcConf0.0\n\t]\n]\n",
       {{"PvcConf0.0", 100}}, -1, 0, {{0, 0}}, {}, {"PvcConf0.0"}},
      {"the configuration file's own name",
       "[Adapter0\n\t[LEC0\n\t\tPvcConfFile = PLCONF\n\t]\n]\n",
       {}, 0, -1, {{0, 200}}, {"pvcconf0.0"}, {}},
      {"a name like a writer's temporary file",
       "[Adapter0\n\t[LEC0\n\t\tPvcConfFile = " + stale + "\n\t]\n\t[LEC1\n\t]\n]\n",
       {{stale, 100}}, 1, -1, {{0, 100}, {1, 200}}, {stale}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
    model_ = std::make_unique<AtmDevices>();
    put(c.plconf);
    for (const auto& [file, vc] : c.files)
      put("[PVC\n\tVC = " + std::to_string(vc) + "\n]\n", file.c_str());
    {
      DriverPdfEdit edit(nullptr, false, *model_);
      edit.ReadPdf();
      if (c.addTo >= 0) {
        AtmBridgedPvc pvc;
        pvc.VC = 200;
        model_->lec[0][c.addTo].pvcs.append(pvc);
      }
      if (c.clearClient >= 0) model_->lec[0][c.clearClient].pvcs.clear();
      edit.WriteLink(0);
    }
    EXPECT_NE(get().find("[Adapter0"), std::string::npos) << "plconf was written over: " << get();
    for (const std::string& f : c.present) EXPECT_TRUE(exists(f.c_str())) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(exists(f.c_str())) << f;
    auto again = std::make_unique<AtmDevices>();
    DriverPdfEdit(nullptr, false, *again).ReadPdf();
    for (const auto& [client, vc] : c.want) {
      SCOPED_TRACE(client);
      if (vc == 0) {
        EXPECT_EQ(again->lec[0][client].pvcs.entries(), 0u);
        continue;
      }
      ASSERT_EQ(again->lec[0][client].pvcs.entries(), 1u);
      EXPECT_EQ(again->lec[0][client].pvcs.at(0).VC, vc);
    }
  }
}

// Under any umask what the writers make is the owner's alone: the folder's
// readers (the applet and the agents) run as that user.
TEST_F(SideFiles, PlconfAndSideFilesAreTheOwnersAlone) {
  put("[Pelora0\n]\n[Adapter0\n\t[LEC0\n\t]\n\t[LES0\n\t]\n]\n");
  ::chmod((dir_ / "plconf").c_str(), 0666);
  const mode_t old = ::umask(0);
  {
    DriverPdfEdit edit(nullptr, false, *model_);
    edit.ReadPdf();
    model_->lec[0][0].pvcs.append(AtmBridgedPvc{});
    model_->les[0][0].clients.append(esiSelector{});
    model_->ip1577[0].pvcs.append(AtmRoutedPvc{});
    edit.WriteLink(0);
  }
  ::umask(old);
  for (const char* file : {"plconf", "pvcconf0.0", "lesconf0.0", "pvcconf0.32"}) {
    struct stat st{};
    ASSERT_EQ(::stat((dir_ / file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}
}  // namespace

