// The LES page's two ELAN-client dialogs and the data they share with it:
// DElandlg takes one ESI/selector into elanClientBuffer; DMvClientDLG picks
// clients of other LESes out of the exchange lists, leaving only the chosen
// ones in them. Both live for the whole process.
// Usage: elanClientBuffer = c; { DElandlg d(page); if (d.modal() == 1) use(elanClientBuffer); }
#pragma once
#include <string>

#include "applet/model/model_lists.h"
#include "platform/kit/form.h"

class zMultiList;
class zStringEdit;

// The ESI/selector DElandlg proposes and answers.
extern esiSelector elanClientBuffer;
void initElanClientBuffer();

// The candidates of an Insert, three parallel lists, and the picker's
// selection (positions in them).
struct ClientExchangeLists {
  EsiSelectorList clients;
  RWTValDlist<int> lesIndexes;
  RWTValDlist<bool> kinds;  // true: a static mapping; false: a joined client
  RWTValDlist<int> selection;
  void clear();
  void append(const esiSelector& client, int les, bool isStatic);
};
extern ClientExchangeLists clientExchange;
void initClientExchangeLists();
void exitClientExchangeLists();

class DElandlg : public zFormDialog {
 public:
  static constexpr int kResource = 593;
  explicit DElandlg(zWindow* parent, int resourceId = kResource);
  ~DElandlg() override;
  void onOk();

 private:
  std::string text_;
  zStringEdit* edit_ = nullptr;
};

class DMvClientDLG : public zFormDialog {
 public:
  static constexpr int kResource = 594;
  explicit DMvClientDLG(zWindow* parent, int resourceId = kResource);
  ~DMvClientDLG() override;
  void onOk();
  zMultiList* list() const { return list_; }

 private:
  zMultiList* list_ = nullptr;
};
