// zToolTipCtrl: tool tips over the controls of one dialog or page. Tools
// added with an (id, text) entry show that text; every other tool asks
// getTipText, which answers an empty text unless overridden.
// Usage: tips = new zToolTipCtrl(page); tips->setTips({{171, "Add New PVC"}}); tips->addTool(grid);
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/window.h"

class zToolTipCtrl : public zWindow {
 public:
  explicit zToolTipCtrl(zWindow* page);
  ~zToolTipCtrl() override;
  void setTips(const std::vector<std::pair<int, std::string>>& table);  // adds the ids as tools
  void addTool(zWindow* tool, const std::string& text = {});
  void addTool(int itemId, const std::string& text = {});
  virtual void getTipText(zWindow* tool, std::string& answer) { answer.clear(); }
  // The text the tool shows now (what hovering asks for).
  std::string tipFor(QWidget* tool);

 private:
  struct Tool {
    std::string text;
  };
  class Filter;
  QWidget* toolWidget(int itemId) const;
  std::map<QWidget*, Tool> tools_;
  std::unique_ptr<QObject> filter_;
};
