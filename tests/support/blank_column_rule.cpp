/*
 * Empties a line's second TAB field on decoded text, rejoins the fields with TABs and appends the
 * result re-encoded to out.
 */
#include "support/blank_column_rule.h"

#include "core/cp932.h"
#include "linkage/formats.h"

namespace tavo::test {

void BlankSecondColumn(std::string_view line, std::string& out) {
  Text text = Cp932Decode(line);
  FieldList fields = linkage::SplitTab(text);
  // With a single field, the decoded text is encoded again as it stands.
  if (fields.size() >= 2) {
    fields[1].clear();
    text.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) text += u'\t';
      text += fields[i];
    }
  }
  Cp932EncodeAppend(text, out);
}

}  // namespace tavo::test
