#include "linkage/convert2.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/bytes.h"
#include "core/carte.h"
#include "core/comma.h"
#include "core/cp932.h"
#include "core/cp932_twins.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/output_stream.h"
#include "core/simd.h"
#include "linkage/blank_report.h"
#include "linkage/carte_lookup.h"
#include "linkage/convert1.h"
#include "linkage/convert2_internal.h"
#include "linkage/line_stream.h"
#include "linkage/tab_fields.h"
#include "linkage/validate.h"

namespace tavo::linkage {

namespace {

constexpr std::size_t kNgtField = 3;

// Bytes that may be read past a padded source and written past a row's room.
constexpr std::size_t kRowSlack = 16;

// Copies bytes that are followed by at least kRowSlack readable bytes
// to `o`, which has as much room past them: a short field is one fixed move.
char* PutPadded(char* o, std::string_view bytes) {
  if (bytes.size() <= kRowSlack) {
    std::memcpy(o, bytes.data(), kRowSlack);
  } else {
    std::memcpy(o, bytes.data(), bytes.size());
  }
  return o + bytes.size();
}

// n commas; `o` has kRowSlack bytes of room past them.
char* PutCommas(char* o, std::size_t n) {
  static constexpr char kCommas[] = ",,,,,,,,,,,,,,,,";
  static_assert(sizeof kCommas - 1 == kRowSlack);
  std::memcpy(o, kCommas, kRowSlack);
  for (std::size_t done = kRowSlack; done < n; done += kRowSlack) {
    std::memcpy(o + done, kCommas, kRowSlack);
  }
  return o + n;
}

char* Put(char* o, std::string_view bytes) {
  std::memcpy(o, bytes.data(), bytes.size());
  return o + bytes.size();
}

// No byte of 0x80 or more in fields first ... first + count - 1.
bool AllAscii(const TabFields::View& split, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) {
    if (!split.ascii(i)) return false;
  }
  return true;
}

// A long-header column's rule on a field of ASCII bytes that is followed by
// at least kRowSlack readable bytes. Every rule but the length limit
// asks for exactly n characters from a set of digits (IsDigits and a length
// is the set 0-9; Single1 is one character); each set is one or two runs of
// digits, tested eight bytes at a time. A field with blanks around it goes
// to NewRuleKeepsAscii, which trims.
class FieldRule {
 public:
  FieldRule() = default;
  explicit FieldRule(const NewRule& rule) : rule_(rule) {
    switch (rule.op) {
      case NewOp::Always:
        kind_ = Kind::kAll;
        return;
      case NewOp::MaxLen:
        kind_ = Kind::kMax;
        n_ = rule.n;
        return;
      case NewOp::DigitsLen:
      case NewOp::Single:
      case NewOp::Fixed:
        break;
    }
    n_ = rule.op == NewOp::Single ? 1 : rule.n;
    std::array<bool, 10> digit{};
    for (unsigned d = 0; d < 10; ++d) {
      const unsigned c = '0' + d;
      digit[d] = rule.op == NewOp::DigitsLen || ((rule.lo >> c) & 1u) != 0;
    }
    const bool others = rule.op != NewOp::DigitsLen &&
                        ((rule.lo & ~(std::uint64_t{0x3FF} << '0')) != 0 || rule.hi != 0);
    // The runs of allowed digits, as the bounds [from, to).
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (unsigned d = 0; d < 10; ++d) {
      if (!digit[d]) continue;
      if (!runs.empty() && runs.back().second == d) {
        runs.back().second = d + 1;
      } else {
        runs.emplace_back(d, d + 1);
      }
    }
    if (others || runs.empty() || runs.size() > 2 || n_ == 0 || n_ > 24) {
      kind_ = Kind::kGeneric;
      return;
    }
    // One character of a set given as a mask: a bit test.
    kind_ = n_ == 1 && rule.op != NewOp::DigitsLen ? Kind::kOne : Kind::kExact;
    // Adding 0x80 - x to an ASCII byte sets its top bit exactly when the
    // byte is x or more, with no carry into the next byte.
    auto atLeast = [](unsigned x) { return (0x80 - x) * 0x0101010101010101ull; };
    from1_ = atLeast('0' + runs[0].first);
    to1_ = atLeast('0' + runs[0].second);
    if (runs.size() == 2) {
      twoRuns_ = true;
      from2_ = atLeast('0' + runs[1].first);
      to2_ = atLeast('0' + runs[1].second);
    }
    const std::size_t inLast = n_ - (n_ - 1) / 8 * 8;  // 1 to 8
    lastValid_ = inLast == 8 ? kHighBits : kHighBits & ((std::uint64_t{1} << (8 * inLast)) - 1);
  }

  // The rule keeps any field of this many bytes: it has no rule, or a
  // limit on the characters that this many bytes cannot pass (a character
  // takes one or two bytes).
  bool KeepsAnyCharacters(std::size_t bytes) const {
    return kind_ == Kind::kAll || (kind_ == Kind::kMax && bytes <= n_);
  }

  // The form of the rule, for a caller that checks many fields with one
  // dispatch: each form has its own test below, Keeps picks it.
  enum class Kind : std::uint8_t { kAll, kMax, kOne, kExact, kGeneric };
  Kind kind() const { return kind_; }

  bool Keeps(std::string_view field) const {
    switch (kind_) {
      case Kind::kAll:
        return true;
      case Kind::kMax:
        return KeepsMax(field);
      case Kind::kOne:
        return KeepsOne(field);
      case Kind::kExact:
        return KeepsExact(field);
      case Kind::kGeneric:
        break;
    }
    return KeepsGeneric(field);
  }
  bool KeepsMax(std::string_view field) const {
    return field.size() <= n_ || NewRuleKeepsAscii(rule_, field);
  }
  // One character of a set given as a mask: a bit test.
  bool KeepsOne(std::string_view field) const {
    if (field.size() == 1) {
      const auto c = static_cast<unsigned char>(field[0]);
      return c < 0x40 && ((rule_.lo >> c) & 1u) != 0;
    }
    return !field.empty() && NewRuleKeepsAscii(rule_, field);
  }
  bool KeepsExact(std::string_view field) const {
    // The common short field in one word, inline.
    if (field.size() == n_ && n_ <= 8) {
      return (InRuns(Load8(field.data())) & lastValid_) == lastValid_;
    }
    return KeepsExactAny(field);
  }
  bool KeepsGeneric(std::string_view field) const { return NewRuleKeepsAscii(rule_, field); }

 private:
  bool KeepsExactAny(std::string_view field) const {
    const std::size_t len = field.size();
    if (len != n_) {
      return len > n_ && NewRuleKeepsAscii(rule_, field);  // shorter: trimmed it is shorter still
    }
    // Every byte in the runs: those are digits, so there is no blank at
    // either end for trimming to remove. Bytes past the field may be
    // anything; a carry out of them only reaches later bytes, which are
    // masked off too.
    const char* p = field.data();
    std::size_t k = 0;
    for (; k + 8 < len; k += 8) {
      if ((InRuns(Load8(p + k)) & kHighBits) != kHighBits) return false;
    }
    return (InRuns(Load8(p + k)) & lastValid_) == lastValid_;
  }
  // The top bit of every byte of w that lies in one of the runs.
  std::uint64_t InRuns(std::uint64_t w) const {
    const std::uint64_t first = (w + from1_) & ~(w + to1_);
    return twoRuns_ ? first | ((w + from2_) & ~(w + to2_)) : first;
  }

  Kind kind_ = Kind::kAll;
  std::size_t n_ = 0;
  // The runs [from, to) as additions; an unused second run never matches.
  std::uint64_t from1_ = 0, to1_ = 0, from2_ = 0, to2_ = 0;
  bool twoRuns_ = false;
  std::uint64_t lastValid_ = 0;  // the top bits of the field's bytes in its last word
  NewRule rule_;
};

const std::string& LongHeaderBytes() {
  static const std::string bytes = Cp932Encode(LongHeaderLine());
  return bytes;
}

Text FileNotReadText(TextView file, const char* what) {
  return T("ファイル ") + Text(file) + T(what);
}

}  // namespace

Text GetNgt(TextView line) { return At(SplitTab(line), kNgtField); }

Selection SelectFile2(TextView path) {
  Selection s;
  if (!path.empty()) {
    try {
      s.lines = LoadLeadingLines(PathFromText(path), 2);
    } catch (const OpError& e) {
      s.messages.Error(e.text());
      return s;
    }
  }
  if (s.lines.empty()) {
    s.messages.Warn(NotFfFileText());
    return s;
  }
  s.accepted = true;
  if (s.lines.size() < 2) {
    s.messages.Error(FileNotReadText(path, " には2行目がないため、診療年月を読み取れません。"));
    return s;
  }
  const FieldList fields = SplitTab(s.lines[1]);
  if (fields.size() <= kNgtField) {
    s.messages.Error(
        FileNotReadText(path, " の2行目は項目が4つに足りないため、診療年月を読み取れません。"));
    return s;
  }
  s.ngt = GetNgt(s.lines[1]);
  s.hasNgt = true;
  return s;
}

namespace {

// How a long-header column is written. A column with a rule takes the form
// of its rule, so that one switch picks the test.
enum class ColumnKind : std::uint8_t { kCopy, kMax, kOne, kExact, kGeneric, kCarte, kDate };

ColumnKind RuleKind(FieldRule::Kind form) {
  switch (form) {
    case FieldRule::Kind::kAll:
      return ColumnKind::kCopy;
    case FieldRule::Kind::kMax:
      return ColumnKind::kMax;
    case FieldRule::Kind::kOne:
      return ColumnKind::kOne;
    case FieldRule::Kind::kExact:
      return ColumnKind::kExact;
    case FieldRule::Kind::kGeneric:
      break;
  }
  return ColumnKind::kGeneric;
}

// A long-header column that has a source: the field that fills it (fixed by
// the header), its rule, and the commas before it.
struct Column {
  int c = 0;
  std::size_t source = 0;
  std::size_t commas = 0;
  ColumnKind kind = ColumnKind::kCopy;
  // Columns from this one on that copy their fields as they are from
  // consecutive fields, each one comma after the last: with ASCII fields
  // they are the bytes from the first field to the last, TABs turned into
  // commas.
  std::size_t run = 1;
  FieldRule rule;
  std::string header;  // for the report: the column's header text and the
  std::string reason;  // reason for a value it blanks, encoded
};

// The long-header columns that have a source, in order, as the input's
// header line places their fields.
struct ColumnPlan {
  std::vector<Column> columns;
  std::size_t trailingCommas = kLongColumnCount - 1;  // after the last column
  // The most columns that take the same field: with the line's length it
  // bounds a row's bytes.
  std::size_t maxUse = 1;

  // The chart number comes from each line's first field.
  bool ChartFirst() const {
    return !columns.empty() && columns.front().kind == ColumnKind::kCarte &&
           columns.front().source == 0;
  }
  std::vector<std::size_t> Sources() const {
    std::vector<std::size_t> sources;
    for (const Column& col : columns) sources.push_back(col.source);
    return sources;
  }
};

// Marks the runs of columns that copy consecutive fields.
void FindCopyRuns(std::vector<Column>& columns) {
  for (std::size_t k = columns.size(); k-- > 1;) {
    const Column& here = columns[k - 1];
    const Column& next = columns[k];
    if (here.kind == ColumnKind::kCopy && next.kind == ColumnKind::kCopy && next.commas == 1 &&
        next.source == here.source + 1) {
      columns[k - 1].run = next.run + 1;
    }
  }
}

// The plan of the header line (bytes): a column's code found in the header
// names its field (a later field of the same name wins); a code not there
// takes the field of its place in the layout.
ColumnPlan PlanColumns(std::string_view headerLine) {
  ColumnPlan plan;
  const auto& columnMap = LongColumnMap();
  std::unordered_map<Text, int> header;  // later fields win
  const FieldList names = SplitTab(Cp932Decode(headerLine));
  for (std::size_t i = 0; i < names.size(); ++i) {
    header[UpperAscii(Trim(names[i]))] = static_cast<int>(i);
  }
  std::unordered_map<std::size_t, std::size_t> uses;
  int previous = 0;
  for (int c = 0; c < kLongColumnCount; ++c) {
    const int pos = columnMap[static_cast<std::size_t>(c)];
    if (pos < 0) continue;
    Column col;
    col.c = c;
    const std::string_view code = CodeAt(pos);
    const auto it = header.find(Text(code.begin(), code.end()));
    col.source = static_cast<std::size_t>(it != header.end() ? it->second : pos);
    plan.maxUse = std::max(plan.maxUse, ++uses[col.source]);
    col.commas = static_cast<std::size_t>(c - previous);
    previous = c;
    col.rule = FieldRule(ChkStdNewRule(c));
    col.header = Cp932Encode(LongHeaderColumns()[static_cast<std::size_t>(c)]);
    col.reason = Cp932Encode(ChkStdNewRuleText(c));
    col.kind = c == 0 ? ColumnKind::kCarte : c == 2 ? ColumnKind::kDate : RuleKind(col.rule.kind());
    plan.columns.push_back(col);
  }
  plan.trailingCommas = static_cast<std::size_t>(kLongColumnCount - 1 - previous);
  FindCopyRuns(plan.columns);
  return plan;
}

// ASCII fields source ... source + run - 1 of a run of copied columns, as
// the bytes from the first to the last with their TABs turned into commas.
char* PutCopyRun(char* o, const TabFields::View& split, std::size_t source, std::size_t run) {
  char* const at = o;
  o = PutPadded(o, split.span(source, run));
  for (std::size_t k = 1; k < run; ++k) at[split.tabIn(source, source + k)] = ',';
  return o;
}

// The rows of the item-code layout, each built through a raw pointer into
// room of the row buffer: the functions that write a value take the place
// reached and return the place after it.
class RowWriter {
 public:
  RowWriter(const ColumnPlan& plan, const CarteLookup& charts, const TabFields& fields,
            OutputStream& rows, BlankReport* report, ConvertCounts& counts)
      : columns_(plan.columns),
        plan_(plan),
        charts_(charts),
        fields_(fields),
        rows_(rows),
        report_(report),
        counts_(counts),
        noteUnlisted_(charts.present()),
        // Bytes a row may add to its fields: commas, line break, "01" of the
        // date, a chart number that is longer than its data identification
        // number.
        rowExtra_(kLongColumnCount + kCrLf.size() + 2 + 24 + charts.LongestChart()) {}

  // The row of line `lineNumber`, split in the fields. The line is followed
  // by readable slack: fields are read and moved in fixed-size pieces.
  void WriteRow(std::size_t lineNumber, std::size_t lineSize) {
    lineNumber_ = lineNumber;
    const TabFields::View split = fields_.view();
    bound_ = plan_.maxUse * lineSize + rowExtra_;
    row_ = rows_.block().Room(bound_ + kRowSlack);
    char* o = row_;
    auto col = columns_.begin();
    // Nearly every row starts with the chart number of an ASCII data
    // identification number: it is written at once, outside the loop.
    if (col != columns_.end() && col->kind == ColumnKind::kCarte && col->source < split.size() &&
        split.ascii(col->source)) {
      const CarteLookup::Key dataId = charts_.Read(split.field(col->source));
      const CarteLookup::Chart chart = charts_.Look(dataId, digits_);
      o = Put(o, chart.bytes);
      if (!chart.listed && noteUnlisted_ && !dataId.text.empty()) {
        NoteUnlisted(*col, split.field(col->source));
      }
      ++col;
    }
    // A line that holds a comma goes through the columns with its values
    // widened.
    o = split.comma ? WriteColumns<true>(o, col, split) : WriteColumns<false>(o, col, split);
    o = PutCommas(o, plan_.trailingCommas);
    o = Put(o, kCrLf);
    rows_.block().Grow(static_cast<std::size_t>(o - row_));
    rows_.Filled();
    ++counts_.rows;
  }

 private:
  using ColumnIt = std::vector<Column>::const_iterator;

  // The columns of a line from `col` on. With kWiden each value is widened
  // once it is written, so fields are copied one by one, never as a run.
  template <bool kWiden>
  char* WriteColumns(char* o, ColumnIt col, const TabFields::View& split) {
    // The column whose value ends at o, and where that value starts.
    [[maybe_unused]] const Column* last = &columns_.front();
    [[maybe_unused]] std::size_t lastStart = 0;
    for (; col != columns_.end(); ++col) {
      // Read before any byte is written, which could alias them.
      const std::size_t source = col->source;
      const ColumnKind kind = col->kind;
      const std::size_t run = col->run;
      if constexpr (kWiden) {
        o = WidenValue(o, *last, lastStart, split);
        last = &*col;
      }
      o = PutCommas(o, col->commas);
      if constexpr (kWiden) lastStart = static_cast<std::size_t>(o - row_);
      if (!kWiden && run > 1 && source + run <= split.size() && AllAscii(split, source, run)) {
        o = PutCopyRun(o, split, source, run);
        col += static_cast<std::ptrdiff_t>(run - 1);
        continue;
      }
      if (source >= split.size()) continue;
      const std::string_view field = split.field(source);
      o = split.ascii(source) ? WriteAscii(o, *col, kind, field)
                              : WriteNonAscii(o, *col, kind, field);
    }
    if constexpr (kWiden) o = WidenValue(o, *last, lastStart, split);
    return o;
  }

  // A field of ASCII bytes: the test of its column's form, the chart number
  // or the date.
  char* WriteAscii(char* o, const Column& col, ColumnKind kind, std::string_view field) {
    bool keep = true;
    switch (kind) {
      case ColumnKind::kCopy:
        break;
      case ColumnKind::kMax:
        keep = col.rule.KeepsMax(field);
        break;
      case ColumnKind::kOne:
        keep = col.rule.KeepsOne(field);
        break;
      case ColumnKind::kExact:
        keep = col.rule.KeepsExact(field);
        break;
      case ColumnKind::kGeneric:
        keep = col.rule.KeepsGeneric(field);
        break;
      case ColumnKind::kCarte:
        return WriteChart(o, col, field);
      case ColumnKind::kDate:
        return WriteDate(o, col, field);
    }
    if (keep) return PutPadded(o, field);
    if (report_ && !IsBlankBytes(field)) NoteBlank(col, field);
    return o;
  }

  // The chart number of an ASCII field that WriteRow did not write first.
  char* WriteChart(char* o, const Column& col, std::string_view field) {
    const CarteLookup::Key dataId = charts_.Read(field);
    const CarteLookup::Chart chart = charts_.Look(dataId, digits_);
    o = Put(o, chart.bytes);
    if (!chart.listed && noteUnlisted_ && !dataId.text.empty()) NoteUnlisted(col, field);
    return o;
  }

  // The year-month of the consultation as its first day.
  char* WriteDate(char* o, const Column& col, std::string_view field) {
    const std::string_view t = TrimBytes(field);
    if (t.size() == 6) {
      char date[8 + kRowSlack] = {};
      std::memcpy(date, t.data(), 6);
      date[6] = '0';
      date[7] = '1';
      if (col.rule.Keeps({date, 8})) {
        o = Put(o, {date, 8});
      } else if (report_) {
        NoteBlank(col, field);
      }
    } else if (col.rule.Keeps(t)) {
      o = Put(o, t);
    } else if (report_ && !t.empty()) {
      NoteBlank(col, field);
    }
    return o;
  }

  // A field with a byte of 0x80 or more. A value that passes whatever its
  // characters, and whose bytes decode and encode back to themselves, is
  // written as it is; otherwise the field as text, as the rules are written.
  char* WriteNonAscii(char* o, const Column& col, ColumnKind kind, std::string_view field) {
    if (kind != ColumnKind::kCarte && kind != ColumnKind::kDate &&
        col.rule.KeepsAnyCharacters(field.size()) &&
        !(HasTwinLeadPadded(field) && Cp932ChangesOnReencodeExact(field))) {
      return PutPadded(o, field);
    }
    return WriteDecoded(o, col, field);
  }

  char* WriteDecoded(char* o, const Column& col, std::string_view field) {
    decoded_.clear();
    Cp932DecodeAppend(field, decoded_);
    encoded_.clear();
    if (col.kind == ColumnKind::kCarte) {
      Cp932EncodeAppend(ConvCarte(decoded_, charts_.wide()), encoded_);
      if (noteUnlisted_ && !IsBlank(decoded_) && !charts_.ListsWide(decoded_)) {
        NoteUnlisted(col, field);
      }
    } else {
      Text checked = decoded_;
      if (col.kind == ColumnKind::kDate) {
        checked = Trim(decoded_);
        if (checked.size() == 6) checked += u"01";
      }
      Cp932EncodeAppend(ChkStdNew(checked, col.c), encoded_);
      if (report_ && encoded_.empty() && !IsBlank(checked)) NoteBlank(col, field);
    }
    o = Ensure(o, encoded_.size());
    return Put(o, encoded_);
  }

  // Room for `more` bytes past the bound (a text that grew): the row moves
  // with the buffer, which keeps it whole. Returns the place reached, moved.
  char* Ensure(char* o, std::size_t more) {
    const auto used = static_cast<std::size_t>(o - row_);
    if (used + more <= bound_) return o;
    bound_ += used + more;
    row_ = rows_.block().Room(bound_ + kRowSlack);
    return row_ + used;
  }

  // The value written from row + start up to o, with its commas widened:
  // counted, and noted in the report with the field it came from.
  char* WidenValue(char* o, const Column& col, std::size_t start, const TabFields::View& split) {
    widening_.assign(row_ + start, o);
    const std::size_t was = widening_.size();
    if (WidenCommasBytes(widening_) == 0) return o;
    o = Ensure(o, widening_.size() - was);
    o = Put(row_ + start, widening_);
    ++counts_.widened;
    if (report_) {
      report_->AddWidened(lineNumber_, RowChart(), col.header, split.field(col.source));
    }
    return o;
  }

  // A value that its rule blanked, or whose commas were widened, goes into
  // the report with the row's chart number, worked out again at the line's
  // first such value (column 0 comes first), so that the common path keeps
  // nothing for the report.
  const std::string& RowChart() {
    if (chartLine_ != lineNumber_) {
      chartLine_ = lineNumber_;
      chart_.clear();
      const Column& first = columns_.front();
      if (first.kind == ColumnKind::kCarte && first.source < fields_.size()) {
        const std::string_view id = fields_.field(first.source);
        if (fields_.ascii(first.source)) {
          chart_ = charts_.ConvCarte(id, digits_);
        } else {
          chart_ = Cp932Encode(ConvCarte(Cp932Decode(id), charts_.wide()));
        }
      }
    }
    return chart_;
  }
  void NoteBlank(const Column& col, std::string_view field) {
    report_->Add(lineNumber_, RowChart(), col.header, field, col.reason);
  }
  // A data identification number that the list lacks stands as the chart
  // number: the staff are told which, so that they can check the list.
  void NoteUnlisted(const Column& col, std::string_view field) {
    ++counts_.unlisted;
    if (report_) report_->AddUnlisted(lineNumber_, RowChart(), col.header, field);
  }

  const std::vector<Column>& columns_;
  const ColumnPlan& plan_;
  const CarteLookup& charts_;
  const TabFields& fields_;
  OutputStream& rows_;
  BlankReport* const report_;
  ConvertCounts& counts_;
  // Without recelist.csv every number stands as it is, and the run says so once.
  const bool noteUnlisted_;
  const std::size_t rowExtra_;
  std::size_t lineNumber_ = 0;
  // The row being built and its bound.
  char* row_ = nullptr;
  std::size_t bound_ = 0;
  Text decoded_;
  std::string encoded_;
  std::string widening_;
  CarteLookup::Digits digits_;
  std::size_t chartLine_ = 0;
  std::string chart_;
};

// The next line, cut and split: most lines in one pass over the bytes read;
// one whose break is not in the buffer yet (or is a CR at its end, which an
// LF may follow) is read the long way. With `charts`, the table slot of the
// next line's first field starts coming into the cache.
bool NextSplitLine(RawLineStream& in, TabFields& fields, std::string_view& line,
                   const CarteLookup* charts) {
  const std::string_view unread = in.Unread();
  const std::size_t end = unread.empty() ? 0 : fields.SplitToBreak(unread);
  if (end < unread.size() && (unread[end] == '\n' || end + 1 < unread.size())) {
    line = unread.substr(0, end);
    in.Take(end + 1 + (unread[end] == '\r' && unread[end + 1] == '\n'));
    if (charts) charts->PrefetchLeading(in.Unread());
    return true;
  }
  if (!in.Next(line)) return false;
  fields.Split(line);
  return true;
}

}  // namespace

ConvertCounts ConvertNewFmt(const fs::path& input, const fs::path& output, const fs::path& recelist,
                            BlankReport* report) {
  static_assert(RawLineStream::kReadSlack >= kRowSlack + 8);
  const CarteLookup charts(recelist);
  ConvertCounts counts;
  RawLineStream in(input);
  OutputStream rows(output);
  TabFields fields;
  ColumnPlan plan;
  std::string_view line;
  std::size_t lineNumber = 0;
  if (in.Next(line)) {
    ++lineNumber;
    plan = PlanColumns(line);
    fields.Want(plan.Sources());
    rows.Append(LongHeaderBytes());
    rows.Append(kCrLf);
  }
  RowWriter writer(plan, charts, fields, rows, report, counts);
  // The chart number comes from each line's first field: the next line's is
  // looked up ahead.
  const CarteLookup* lookAhead = plan.ChartFirst() ? &charts : nullptr;
  rows.Run([&] {
    while (NextSplitLine(in, fields, line, lookAhead)) {
      ++lineNumber;
      if (IsBlankBytes(line)) {
        ++counts.blankLines;
        continue;
      }
      writer.WriteRow(lineNumber, line.size());
    }
  });
  Commit(rows, report);
  counts.lines = lineNumber > 0 ? lineNumber - 1 : 0;
  return counts;
}

namespace {

// The messages of a selection that took no file (empty or unreadable), as
// the selection gives them; an error stops the run.
void Refuse(const Selection& s, RunResult& result) {
  for (const Message& m : s.messages.messages) {
    result.messages.push_back(m);
    if (m.kind == MsgKind::Error) result.stopped = true;
  }
}

void WarnNotOutpatient(const Text& why, RunResult& result) {
  result.Warn(why + u'\n' + NotOutpatientText());
}

}  // namespace

std::optional<Text> OutpatientYearMonth(TextView pstFile, RunResult& result) {
  Selection s = SelectFile2(pstFile);
  if (s.hasNgt) return std::move(s.ngt);
  if (!s.accepted) {
    Refuse(s, result);
    return std::nullopt;
  }
  for (const Message& m : s.messages.messages) WarnNotOutpatient(m.text, result);
  return std::nullopt;
}

bool IsOutpatientFile(TextView pstFile, RunResult& result) {
  const Selection s = SelectFile2(pstFile);
  if (!s.accepted) {
    Refuse(s, result);
    return false;
  }
  if (s.lines.size() < 2) {
    WarnNotOutpatient(FileNotReadText(pstFile, " には2行目がありません。"), result);
    return false;
  }
  if (s.lines[1].find(u'\t') == Text::npos) {
    WarnNotOutpatient(FileNotReadText(pstFile, " の2行目はタブ区切りではありません。"), result);
    return false;
  }
  return true;
}

RunInput OutpatientRunInput(TextView pstFile, InputReading reading, bool needsYearMonth,
                            std::shared_ptr<std::optional<Text>> yearMonth) {
  RunInput in;
  in.path = Text(pstFile);
  in.label = T("変換前ファイル");
  in.what = T("外来データファイル");
  in.reading = reading;
  in.missing = NoFileText();
  in.kind = [pstFile = Text(pstFile), needsYearMonth, yearMonth](const fs::path&, RunResult& r) {
    if (!needsYearMonth) return IsOutpatientFile(pstFile, r);
    std::optional<Text> read = OutpatientYearMonth(pstFile, r);
    const bool ok = read.has_value();
    if (yearMonth) *yearMonth = std::move(read);
    return ok;
  };
  return in;
}

namespace {

// recelist.csv as converter 2 reads it: loaded as text, a byte-order mark
// decoded.
RunInput RecelistInput(const fs::path& recelist) {
  RunInput in;
  in.path = PathText(recelist);
  in.label = T("recelist.csv");
  in.what = T("recelist.csv");
  in.reading = InputReading::kText;
  return in;
}

// The count lines of a converter 2 run.
void CountConversion(RunResult& result, const ConvertCounts& counts, const BlankReport& report,
                     const Text& reportName) {
  result.Count(ReadWrittenText(counts.lines, counts.rows));
  if (counts.blankLines > 0) {
    result.Count(T("読み飛ばした行: ") + IntToText(static_cast<std::int64_t>(counts.blankLines)) +
                 T("行（空行）"));
  }
  std::vector<Text> changed;
  if (report.count() > 0) {
    changed.push_back(T("検証で空欄にした値: ") +
                      IntToText(static_cast<std::int64_t>(report.count())) + T("件"));
  }
  if (counts.widened > 0) changed.push_back(WidenedText(counts.widened));
  if (!changed.empty()) {
    Text line = changed[0];
    for (std::size_t i = 1; i < changed.size(); ++i) line += T("、") + changed[i];
    result.Count(line + T("（") + reportName + T(" に記録）"));
  }
  if (counts.unlisted > 0) {
    result.Count(T("recelist.csv にないデータ識別番号: ") +
                 IntToText(static_cast<std::int64_t>(counts.unlisted)) + T("件（") + reportName +
                 T(" に記録）"));
  }
}

}  // namespace

RunResult ConvertToCarteCsvByLayout(const Env& env, TextView pstFile) {
  RunResult result;
  RunFrame frame(result, T("変換2"), Text());
  if (IsBlank(pstFile)) {
    result.inputs = {PathFromText(pstFile)};
    result.Error(
        T("変換前ファイルが選択されていません。先に「変換前ファイル選択」でファイルを選んでください"
          "。"));
    result.stopped = true;
    return result;
  }
  // The layout and the name come from the file converted, read by its test.
  const auto yearMonth = std::make_shared<std::optional<Text>>();
  const fs::path input = frame.Reads(
      OutpatientRunInput(pstFile, InputReading::kShiftJis, /*needsYearMonth=*/true, yearMonth));
  frame.Run([&] {
    const Text& mstNgt = **yearMonth;
    const bool itemCode = ToInt32Def(Trim(mstNgt), 0) >= kItemCodeFrom;
    result.options = itemCode ? T("項目コード形式") : T("位置形式");
    const Text name = SafeFileName(CarteFileName(mstNgt));
    const fs::path target = env.ProgramFile(PathFromText(name));
    const Text reportName = BlankReportName(name);
    // Neither file may replace the input that it is made from.
    frame.Guard(target, name);
    frame.Guard(env.ProgramFile(PathFromText(reportName)), reportName);
    BlankReport report(env.ProgramFile(PathFromText(reportName)));
    ConvertCounts counts;
    bool noRecelist = false;
    if (itemCode) {
      const fs::path recelist = env.nivaFf1Dir / "recelist.csv";
      noRecelist = !FileExists(recelist);
      if (!noRecelist) {
        frame.AlsoReads(recelist);
        if (!CheckInput(RecelistInput(recelist), result)) return;
      }
      counts = ConvertNewFmt(input, target, recelist, &report);
    } else {
      const fs::path stale = env.ProgramFile("output.tsv");
      if (FileExists(stale)) RemoveFile(stale);
      counts = ConvertTSVtoCSV_Reorder(input, target, NumberedOrder(), &report);
    }
    // The conversion put both files in place together.
    frame.Delivered(target);
    result.Confirm(name);
    if (report.count() > 0 || report.widened() > 0 || report.unlisted() > 0) {
      // The report goes with the output as the second file.
      frame.Delivered(report.target());
      result.confirmation.secondOutput = reportName;
    }
    if (report.count() > 0) {
      result.confirmation.message += u'\n' + T("検証で") +
                                     FromUtf8(std::to_string(report.count())) +
                                     T("件の値を空欄にしました（") + reportName + T("）");
    }
    if (noRecelist) {
      result.confirmation.message +=
          u'\n' +
          T("recelist.csv が見つからないため、カルテ番号の列にはデータ識別番号を入れました");
    }
    if (counts.unlisted > 0) {
      result.confirmation.message +=
          u'\n' + T("recelist.csv にないデータ識別番号が") +
          IntToText(static_cast<std::int64_t>(counts.unlisted)) +
          T("件あり、カルテ番号の列にはデータ識別番号のまま入れました（") + reportName + T("）");
    }
    CountConversion(result, counts, report, reportName);
  });
  return result;
}

}  // namespace tavo::linkage
