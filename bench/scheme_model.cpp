// What the form gives away, measured on a model of the scheme: lines are
// made as the program makes them (every cell drawn from the chosen set's
// pool, then the passcode written into the code word's columns, in the code
// word's order), and an attacker who knows how the program works ranks the
// possible passcodes by how many code words would have put each into the
// line. Prints the share of runs in which the attacker's first guesses hit.
//
//   veradozi_scheme_model [TRIALS] [WORD-LIST]
//
// TRIALS runs of each case (20,000 unless given), from a fixed seed, so the
// figures are the same at every run. A "dictionary code word" is a word of
// WORD-LIST (default /usr/share/dict/words) that is a valid code word: 4 to
// 26 letters, none twice; the attacker knows the list. Without a list the
// dictionary figures are left out, and the program says so.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "form/pools.h"

namespace {

using Columns = std::vector<int>;  // a code word as its columns, 0 = A
using Line = std::array<char, 26>;

std::mt19937_64 generator(20261224);

int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); }

std::string_view pool(int set) {
  return set == 6 ? veradozi::kWideSet : veradozi::kCharacterSets[static_cast<std::size_t>(set - 1)].pool;
}

// A line as the program fills it: filler from the pool, then the passcode.
Line makeLine(std::string_view pool, const Columns& code, const std::string& passcode) {
  Line line{};
  for (char& cell : line) cell = pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
  for (std::size_t j = 0; j < passcode.size(); ++j) line[static_cast<std::size_t>(code[j])] = passcode[j];
  return line;
}

// A passcode as a person or a password generator picks it: each character
// of the set as likely, however often the pool holds it.
std::string distinctCharacters(std::string_view pool) {
  std::string set;
  for (char c : pool)
    if (set.find(c) == std::string::npos) set += c;
  return set;
}

std::string randomPasscode(std::string_view pool, int length) {
  std::string passcode;
  for (int i = 0; i < length; ++i) passcode += pool[static_cast<std::size_t>(below(static_cast<int>(pool.size())))];
  return passcode;
}

// What the attacker may take the code word to be: each a code word's first
// columns (as many as matter) with the weight of the code words that begin
// so. For random code words every ordered choice of distinct columns.
struct Candidates {
  std::vector<Columns> columns;
  std::vector<double> weights;
};

// Code words of the list with at least `length` letters, by their first
// `length` columns.
Candidates fromWords(const std::vector<std::string>& words, int length) {
  std::map<Columns, double> counts;
  for (const std::string& word : words) {
    if (static_cast<int>(word.size()) < length) continue;
    Columns prefix;
    for (int i = 0; i < length; ++i) prefix.push_back(word[static_cast<std::size_t>(i)] - 'A');
    counts[prefix] += 1;
  }
  Candidates candidates;
  for (const auto& [columns, count] : counts) {
    candidates.columns.push_back(columns);
    candidates.weights.push_back(count);
  }
  return candidates;
}

Columns randomCode(int length) {
  Columns all(26);
  for (int i = 0; i < 26; ++i) all[static_cast<std::size_t>(i)] = i;
  std::shuffle(all.begin(), all.end(), generator);
  all.resize(static_cast<std::size_t>(length));
  return all;
}

Columns drawCode(const Candidates* words, int length) {
  if (words == nullptr) return randomCode(length);
  std::discrete_distribution<std::size_t> pick(words->weights.begin(), words->weights.end());
  return words->columns[pick(generator)];
}

bool reads(const Line& line, const Columns& code, std::string_view text) {
  for (std::size_t j = 0; j < text.size(); ++j)
    if (line[static_cast<std::size_t>(code[j])] != text[j]) return false;
  return true;
}

// Every ordered choice of distinct columns whose cells read `text` on `line`.
void matchingColumns(const Line& line, std::string_view text, Columns& prefix, std::vector<Columns>& out) {
  if (prefix.size() == text.size()) {
    out.push_back(prefix);
    return;
  }
  for (int column = 0; column < 26; ++column) {
    if (line[static_cast<std::size_t>(column)] != text[prefix.size()]) continue;
    if (std::find(prefix.begin(), prefix.end(), column) != prefix.end()) continue;
    prefix.push_back(column);
    matchingColumns(line, text, prefix, out);
    prefix.pop_back();
  }
}

// The attacker's score of each 4-digit passcode (by its value, 0 to 9999):
// the weight of the candidates that would read it on the target line.
using Scores = std::vector<double>;

int pinValue(const Line& line, const Columns& code) {
  int value = 0;
  for (int j = 0; j < 4; ++j)
    value = value * 10 + (line[static_cast<std::size_t>(code[static_cast<std::size_t>(j)])] - '0');
  return value;
}

int pinValue(std::string_view pin) {
  int value = 0;
  for (char c : pin) value = value * 10 + (c - '0');
  return value;
}

// The chance that `secret` is among the `guesses` best-scored passcodes,
// ties broken by a fair draw, as an attacker with no more to go on would.
double hit(const Scores& scores, int secret, int guesses) {
  const double mine = scores[static_cast<std::size_t>(secret)];
  int better = 0, equal = 0;
  for (double other : scores) {
    if (other > mine) ++better;
    if (other == mine) ++equal;
  }
  if (better >= guesses) return 0;
  return std::min(1.0, static_cast<double>(guesses - better) / equal);
}

// With random code words every ordered choice of four distinct columns is
// as likely, so a passcode's score is the number of such choices that read
// it: for each digit, as many columns as hold it, less those taken.
Scores digitScoresOfRandomCode(const Line& target) {
  std::array<int, 10> count{};
  for (char cell : target) ++count[static_cast<std::size_t>(cell - '0')];
  Scores scores(10000);
  for (int n = 0; n < 10000; ++n) {
    std::array<int, 10> left = count;
    double ways = 1;
    for (int m = n, j = 0; j < 4; ++j, m /= 10) ways *= std::max(0, left[static_cast<std::size_t>(m % 10)]--);
    scores[static_cast<std::size_t>(n)] = ways;
  }
  return scores;
}

const std::string_view kDigits = "0123456789";

struct Hits {
  double one = 0, three = 0;
};

// Case 1: the form alone. A random 4-digit PIN on a digit line; the
// attacker knows which line (by its label) but nothing of the code word.
Hits formAlone(const Candidates* words, int trials) {
  Hits hits;
  for (int t = 0; t < trials; ++t) {
    const Columns code = drawCode(words, 4);
    const std::string pin = randomPasscode(kDigits, 4);
    const Line line = makeLine(kDigits, code, pin);
    Scores scores(10000);
    if (words == nullptr)
      scores = digitScoresOfRandomCode(line);
    else
      for (std::size_t c = 0; c < words->columns.size(); ++c)
        scores[static_cast<std::size_t>(pinValue(line, words->columns[c]))] += words->weights[c];
    hits.one += hit(scores, pinValue(pin), 1);
    hits.three += hit(scores, pinValue(pin), 3);
  }
  return hits;
}

// The candidates that read `leaked` on `line`, with their weights.
Candidates consistent(const Candidates* words, const Line& line, std::string_view leaked) {
  Candidates out;
  if (words == nullptr) {
    Columns prefix;
    matchingColumns(line, leaked, prefix, out.columns);
    out.weights.assign(out.columns.size(), 1.0);
    return out;
  }
  for (std::size_t c = 0; c < words->columns.size(); ++c) {
    if (!reads(line, words->columns[c], leaked)) continue;
    out.columns.push_back(words->columns[c]);
    out.weights.push_back(words->weights[c]);
  }
  return out;
}

// Cases 2 and 3: one random passcode of `length` characters of `set` leaked
// with its line; another line holds a random 4-digit PIN.
Hits leaked(const Candidates* words, int set, int length, int trials) {
  Hits hits;
  for (int t = 0; t < trials; ++t) {
    const Columns code = drawCode(words, length);
    const std::string known = randomPasscode(distinctCharacters(pool(set)), length);
    const Line knownLine = makeLine(pool(set), code, known);
    const std::string pin = randomPasscode(kDigits, 4);
    const Line target = makeLine(kDigits, code, pin);
    const Candidates left = consistent(words, knownLine, known);
    Scores scores(10000);
    for (std::size_t c = 0; c < left.columns.size(); ++c)
      scores[static_cast<std::size_t>(pinValue(target, left.columns[c]))] += left.weights[c];
    hits.one += hit(scores, pinValue(pin), 1);
    hits.three += hit(scores, pinValue(pin), 3);
  }
  return hits;
}

// Case 4: at an open session. The attacker refills one line with set 6 and
// a passcode of as many distinct capitals (the rarest filler) as the code
// word has letters, and notes the columns where each capital stands; a
// column that holds it every time is a candidate. Gives the number of
// refills until every letter of the code word has one candidate left.
int refillsToRecover(int length) {
  const Columns code = randomCode(length);
  std::string passcode;
  for (int j = 0; j < length; ++j) passcode += static_cast<char>('A' + j);
  std::vector<std::uint32_t> candidates(static_cast<std::size_t>(length), (1u << 26) - 1);
  for (int refill = 1;; ++refill) {
    const Line line = makeLine(veradozi::kWideSet, code, passcode);
    bool known = true;
    for (int j = 0; j < length; ++j) {
      std::uint32_t here = 0;
      for (int column = 0; column < 26; ++column)
        if (line[static_cast<std::size_t>(column)] == passcode[static_cast<std::size_t>(j)]) here |= 1u << column;
      candidates[static_cast<std::size_t>(j)] &= here;
      known = known && std::has_single_bit(candidates[static_cast<std::size_t>(j)]);
    }
    if (known) return refill;
  }
}

std::vector<std::string> readWords(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) {
    bool valid = word.size() >= 4 && word.size() <= 26;
    std::uint32_t seen = 0;
    for (char& c : word) {
      if (!std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127) valid = false;
      if (!valid) break;
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const std::uint32_t bit = 1u << (c - 'A');
      if (seen & bit) valid = false;
      seen |= bit;
    }
    if (valid) words.push_back(word);
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

double percent(double hits, int trials) { return 100.0 * hits / trials; }

void printGuessing(const std::vector<std::string>& words, int trials) {
  const Candidates four = fromWords(words, 4), eight = fromWords(words, 8);
  const bool dictionary = !words.empty();
  std::printf("A random 4-digit PIN on a line of digits, %d runs each; a blind guess hits %.2f%% in 1, %.2f%% in 3.\n",
              trials, 0.01, 0.03);
  std::printf("%-44s %12s %12s %12s %12s\n", "", "random: 1", "random: 3", "dict.: 1", "dict.: 3");
  auto row = [&](const char* what, Hits random, Hits word) {
    std::printf("%-44s %11.2f%% %11.2f%%", what, percent(random.one, trials), percent(random.three, trials));
    if (dictionary) std::printf(" %11.2f%% %11.2f%%", percent(word.one, trials), percent(word.three, trials));
    std::printf("\n");
  };
  row("the form alone", formAlone(nullptr, trials), dictionary ? formAlone(&four, trials) : Hits{});
  row("one 4-digit PIN of another line leaked", leaked(nullptr, 1, 4, trials),
      dictionary ? leaked(&four, 1, 4, trials) : Hits{});
  for (int set = 1; set <= 6; ++set) {
    const std::string what = "one 8-character password of set " + std::to_string(set) + " leaked";
    row(what.c_str(), leaked(nullptr, set, 8, trials), dictionary ? leaked(&eight, set, 8, trials) : Hits{});
  }
}

void printOpenSession(int trials) {
  std::printf(
      "\nAt an open session: refills of one line (set 6, a passcode of distinct capitals) until the\n"
      "code word is known, %d runs each; finding its length first takes at most 5 tries.\n",
      trials);
  std::printf("%-22s %8s %8s %8s %8s\n", "code word letters", "1", "<= 2", "<= 3", "most");
  for (int length : {4, 8, 12, 16, 20, 26}) {
    std::array<int, 4> within{};
    int most = 0;
    for (int t = 0; t < trials; ++t) {
      const int refills = refillsToRecover(length);
      most = std::max(most, refills);
      for (int k = 1; k <= 3; ++k) within[static_cast<std::size_t>(k)] += refills <= k ? 1 : 0;
    }
    std::printf("%-22d %7.2f%% %7.2f%% %7.2f%% %8d\n", length, percent(within[1], trials), percent(within[2], trials),
                percent(within[3], trials), most);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const std::string list = argc > 2 ? argv[2] : "/usr/share/dict/words";
  const std::vector<std::string> words = readWords(list);
  std::printf("The scheme's model: what the form gives away\n");
  if (words.empty())
    std::printf("No word list at %s: the dictionary figures are left out.\n", list.c_str());
  else
    std::printf("Dictionary code words: the %zu valid code words of %s, each as likely.\n", words.size(), list.c_str());
  printGuessing(words, trials);
  printOpenSession(trials);
  return 0;
}
