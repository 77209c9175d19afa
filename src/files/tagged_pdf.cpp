#include "files/tagged_pdf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace veradozi {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A later version of one object: its number and its dictionary without the
// closing ">>".
struct Update {
  std::string number;
  std::string dictionary;
};

// The number after `key` from `from` on: the "25" of "/Root 25 0 R". Empty
// when the key is missing.
std::string numberAfter(std::string_view pdf, std::size_t from, std::string_view key) {
  const std::size_t at = pdf.find(key, from);
  if (at == kNone) return {};
  std::size_t start = at + key.size();
  while (start < pdf.size() && (pdf[start] == ' ' || pdf[start] == '\n' || pdf[start] == '\r')) ++start;
  std::size_t end = start;
  while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9') ++end;
  return std::string(pdf.substr(start, end - start));
}

// The dictionary of object `number` before `limit`, without its closing
// ">>"; empty when there is no such object.
std::string_view dictionaryOf(std::string_view pdf, std::string_view number, std::size_t limit) {
  const std::string opening = "\n" + std::string(number) + " 0 obj\n";
  const std::size_t object = pdf.rfind(opening, limit);
  if (number.empty() || object == kNone) return {};
  const std::size_t body = object + opening.size();
  const std::size_t close = pdf.find(">>\nendobj", body);
  if (close == kNone || close > limit) return {};
  return pdf.substr(body, close - body);
}

// The objects a structure element's "/K [ 5 0 R 6 0 R ]" names, in order.
std::vector<std::string> kidsOf(std::string_view dictionary) {
  std::vector<std::string> kids;
  const std::size_t open = dictionary.find("/K [");
  const std::size_t close = open == kNone ? kNone : dictionary.find(']', open);
  if (close == kNone) return kids;
  std::string_view list = dictionary.substr(open + 4, close - open - 4);
  for (std::size_t at = list.find_first_not_of(' '); at != kNone; at = list.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(list.find(" 0 R", at), list.size());
    kids.emplace_back(list.substr(at, end - at));
    at = std::min(end + 4, list.size());
  }
  return kids;
}

// Gives the header cell `number` the description `text`.
void describe(std::string_view pdf, std::size_t limit, const std::string& number, const std::string& text,
              std::vector<Update>& updates) {
  const std::string_view dictionary = dictionaryOf(pdf, number, limit);
  if (dictionary.find("/S /TH\n") == kNone) return;
  updates.push_back({number, std::string(dictionary) + "   /Alt (" + text + ")\n"});
}

// The card's tables: a row of letters, the ten lines, a row of letters;
// each row begins with a header cell, empty in the rows of letters.
void describeHeaders(std::string_view pdf, std::size_t limit, std::vector<Update>& updates) {
  constexpr std::size_t kRows = 12, kCells = 28;
  for (std::size_t at = pdf.find("/S /Table\n"); at < limit; at = pdf.find("/S /Table\n", at + 1)) {
    const std::size_t object = pdf.rfind(" 0 obj\n", at);
    const std::size_t start = object == kNone ? kNone : pdf.rfind('\n', object);
    if (start == kNone) return;
    const std::vector<std::string> rows = kidsOf(dictionaryOf(pdf, pdf.substr(start + 1, object - start - 1), limit));
    for (std::size_t row = 0; rows.size() == kRows && row < kRows; ++row) {
      const std::vector<std::string> cells = kidsOf(dictionaryOf(pdf, rows[row], limit));
      if (cells.size() != kCells) continue;
      if (row == 0 || row + 1 == kRows) {
        for (std::size_t column = 1; column <= 26; ++column) {
          describe(pdf, limit, cells[column], "column " + std::string(1, static_cast<char>('A' + column - 1)), updates);
        }
      } else {
        describe(pdf, limit, cells[0], "line " + std::to_string(row - 1), updates);
      }
    }
  }
}

}  // namespace

bool markAsTagged(std::string& pdf) {
  const std::size_t trailer = pdf.rfind("trailer");
  const std::size_t startxref = pdf.rfind("startxref");
  if (trailer == kNone || startxref == kNone || startxref < trailer) return false;
  // A later cairo writes its tables as cross-reference streams and packs
  // objects into object streams; the update, a plain table, cannot follow
  // those.
  if (pdf.find("/XRef") != kNone || pdf.find("/ObjStm") != kNone) return false;
  const std::string size = numberAfter(pdf, trailer, "/Size"), root = numberAfter(pdf, trailer, "/Root");
  const std::string info = numberAfter(pdf, trailer, "/Info"), previous = numberAfter(pdf, startxref, "startxref");
  const std::string_view catalogue = dictionaryOf(pdf, root, trailer);
  if (size.empty() || previous.empty() || catalogue.empty()) return false;

  // Cairo marks the PDF as tagged itself when its structure has a Document
  // at the root, as the card's has; a language it never gives.
  std::string marked(catalogue);
  if (marked.find("/MarkInfo") == kNone) marked += "   /MarkInfo << /Marked true >>\n";
  if (marked.find("/Lang") == kNone) marked += "   /Lang (en)\n";
  std::vector<Update> updates{{root, marked}};
  describeHeaders(pdf, trailer, updates);
  std::sort(updates.begin(), updates.end(),
            [](const Update& a, const Update& b) { return std::stoul(a.number) < std::stoul(b.number); });

  // Each object once more, as a later version of itself, with a table of
  // where they stand and a trailer that leads back to the first table.
  if (!pdf.ends_with("\n")) pdf += "\n";
  std::string table = "xref\n";
  for (const Update& update : updates) {
    std::array<char, 32> entry{};
    std::snprintf(entry.data(), entry.size(), "%010zu 00000 n \n", pdf.size());
    table += update.number + " 1\n" + entry.data();
    pdf += update.number + " 0 obj\n" + update.dictionary + ">>\nendobj\n";
  }
  const std::size_t tableAt = pdf.size();
  pdf += table + "trailer\n<< /Size " + size + "\n   /Root " + root + " 0 R\n";
  if (!info.empty()) pdf += "   /Info " + info + " 0 R\n";
  pdf += "   /Prev " + previous + "\n>>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n";
  return true;
}

}  // namespace veradozi
