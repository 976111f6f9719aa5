"""What counts as a word for the spelling list: the rules that tools/make-spelling-list
applies and tools/lint-data holds the committed list and the lesson vocabulary to.

The spell checker, Word Chain, Category Challenge and Word Scramble all ask the spelling
list whether a word is real, so an abbreviation there ("bk", "std", "dept") is a word that
the games accept and the checker never flags, and a rare variant spelling ("leggins",
"sumer") hides the misspelling a learner actually made.
"""

import importlib.util
import json
import os

VOWELS = set("aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýÿœ")

# Real words without a vowel; every other vowel-less entry is an abbreviation.
VOWELLESS_WORDS = {"brr", "hmm", "shh", "psst", "nth", "cwm", "cwms", "crwth", "crwths"}

# The only one-letter words.
ONE_LETTER_WORDS = {"a", "i"}

# Variant or archaic spellings that are also what a learner types by mistake for a
# common word ("leggins" for leggings, "wether" for whether, "calender" for calendar),
# so the checker must flag them and the games must not take them.
MISSPELLING_LIKE = {
    "absorbant", "accidently", "aline", "alined", "alow", "alterative", "altho", "ane", "appel",
    "ballon", "billon", "brach", "brose", "bund", "calender", "calenders", "casette", "cerate",
    "cerated", "cheeper", "chetah", "clos", "connexion", "connexions", "conquerer", "constructer",
    "corse", "curch", "customable", "dateset", "delate", "dependance", "dependancy", "diaster",
    "dight", "dorp", "equipments", "euclidian", "fils", "flor", "florescent", "fo", "foresworn",
    "glamourous", "heathy", "heros", "hes", "highjack", "hight", "hightest", "idealogy", "identic",
    "incase", "incudes", "indictor", "intrusted", "irregardless", "leggins", "logarithmical",
    "longe", "miniscule", "minium", "miniums", "monickers", "natch", "nickle", "nickles", "nite",
    "nites", "pallette", "pard", "parrakeets", "pase", "pash", "payed", "pencel", "perviously",
    "phasis", "pice", "programers", "puls", "rasing", "responser", "restauranteurs", "ser",
    "sherif", "shes", "som", "stge", "stript", "stroy", "surprize", "surprized", "synthetize",
    "synthetized", "synthetizes", "tesselate", "tesselation", "tho", "thru", "tieing", "torpedos",
    "unmistakeably", "useability", "vas", "vender", "venders", "waring", "wether", "wethers",
    "whats", "whish", "withing", "wite", "worser", "yeld",
    # Names and places that, lower-cased, read as misspellings of everyday words.
    "aldo", "beng", "blok", "brocken", "chanel", "chang", "claus", "colum", "damon", "donn",
    "ede", "flem", "fromm", "gard", "gere", "handel", "hel", "herat", "humber", "ines", "leary",
    "leibnitz", "linz", "lippizaner", "lond", "mohammedan", "mohammedans", "musil", "nam", "nd",
    "ned", "nevers", "noe", "oder", "oriente", "pinter", "que", "sade", "sargent", "skelton",
    "somme", "te", "thant", "thess", "thur", "tim", "weill",
}

WEEKDAYS = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"]
MONTHS = ["january", "february", "march", "april", "may", "june", "july", "august", "september",
          "october", "november", "december"]


# Abbreviations that have a vowel, so the rule above does not catch them: written with a full
# stop ("dept.", "approx.") they are no words, and without one the checker must flag them.
# Titles and the like that a journal uses every day ("Mr", "etc", "pm") are accepted by the
# spell checker alone (spell_checker_rules.json), never by the games.
ABBREVIATIONS = {
    "abbr", "abbrev", "abl", "abr", "accel", "acct", "acpt", "actg", "adj", "adjt", "adv", "advt", "aeq",
    "aeron", "aet", "agcy", "agr", "agric", "agron", "aka", "alg", "alk", "amt", "anat", "anim", "antiq",
    "approx", "apr", "archit", "archt", "arr", "asap", "assn", "assoc", "asst", "astr", "astrol", "att",
    "attn", "attrib", "atty", "aud", "aug", "auth", "aux", "avdp", "avg", "avn", "bact", "barit", "bibl",
    "biog", "biol", "bkcy", "btry", "bul", "cal", "canc", "capt", "chapt", "chge", "chron", "cir", "cit",
    "civ", "coll", "colloq", "comdg", "comm", "compar", "conc", "conf", "cong", "conj", "constr", "cont",
    "contd", "contr", "corr", "correl", "cryst", "cyl", "dec", "decd", "decl", "deg", "denom", "dep",
    "dept", "deriv", "desc", "diag", "dict", "dipl", "dir", "dist", "distr", "dlvy", "doz", "eccl", "ecol",
    "econ", "educ", "elem", "elev", "enc", "encl", "ency", "engin", "engr", "equiv", "esp", "etc",
    "ethnol", "exc", "exch", "excl", "exr", "feb", "fem", "fol", "foll", "freq", "fri", "fut", "fwy",
    "geneal", "genit", "geog", "geol", "geom", "gov", "govt", "hgwy", "horol", "hort", "hosp", "hwy",
    "hypoth", "ibid", "ign", "illus", "illust", "imit", "imper", "imperf", "impers", "impf", "impv",
    "incl", "incr", "ind", "indef", "induc", "infin", "init", "inorg", "insp", "instr", "intens", "interj",
    "intr", "inv", "irreg", "isl", "ital", "jan", "jul", "jun", "jurisp", "kcal", "lect", "liq", "lith",
    "lithol", "loq", "manuf", "masc", "mdse", "meas", "metaph", "milit", "misc", "mon", "mtge", "mycol",
    "natl", "naut", "navig", "neut", "nov", "numis", "obdt", "obj", "obstet", "occas", "oct", "opp",
    "orch", "ordn", "orig", "pathol", "payt", "petrog", "philol", "philos", "phonol", "photog", "photom",
    "phren", "plur", "polit", "poss", "pred", "pref", "prev", "priv", "prob", "proc", "pron", "propr",
    "prov", "publ", "qto", "qty", "ques", "quot", "recd", "rect", "redupl", "refl", "rept", "req", "resp",
    "retd", "rhet", "riv", "rte", "secy", "sem", "seq", "seqq", "sept", "sociol", "specif", "stacc",
    "subj", "superl", "suppl", "supt", "surg", "surv", "sym", "synd", "synop", "syst", "teleg", "terr",
    "theol", "therap", "thu", "thurs", "topog", "transf", "transl", "transp", "treas", "tue", "tues",
    "typ", "univ", "usu", "vulg", "wkly", "whsle", "xref", "xrefs",
}

# A correction is an everyday word when WordNet's tagged texts use it at least this often
# (or when the program's own word lists hold it).
COMMON_COUNT = 10
CODESPELL_FALLBACK = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt"
WORDNET = "/usr/share/wordnet"


def has_vowel(word):
    return any(c in VOWELS for c in word.lower())


def refusal(word, misspellings=None):
    """Why a spelling-list entry is not a word, or None when it may stay.

    misspellings (a Misspellings) adds the known misspellings: the spell checker's own and
    codespell's."""
    base = word[:-2] if word.endswith("'s") else word
    if base in MISSPELLING_LIKE:
        return "a variant spelling that hides a common misspelling"
    hidden = misspellings.hidden.get(base) if misspellings else None
    if hidden:
        return f'a rare spelling that hides the misspelling of "{hidden}"'
    letters = [c for c in base if c.isalpha()]
    if len(letters) == 1 and base.lower() not in ONE_LETTER_WORDS:
        return "a single letter"
    if letters and not has_vowel(base) and base not in VOWELLESS_WORDS:
        return "an abbreviation (it has no vowel)"
    if base in ABBREVIATIONS:
        return "an abbreviation"
    meant = misspellings.meant(base) if misspellings else None
    if meant:
        return f'codespell\'s misspelling of "{meant}"'
    return None


# Words that sound alike (in British or American speech) and that a learner knows or meets in
# writing. A word said alone, with nothing around it to tell which one is meant, must be
# spelled as well: the word test says one word at a time.
HOMOPHONES = [
    ("be", "bee"), ("do", "due", "dew"), ("to", "too", "two"), ("i", "eye", "aye"), ("for", "four", "fore"),
    ("not", "knot"),
    ("you", "ewe", "yew"), ("but", "butt"), ("by", "buy", "bye"), ("we", "wee"), ("or", "oar", "ore"),
    ("one", "won"), ("would", "wood"), ("there", "their", "they're"), ("so", "sew", "sow"),
    ("which", "witch"), ("no", "know"), ("time", "thyme"), ("him", "hymn"), ("your", "you're", "yore"),
    ("some", "sum"), ("see", "sea"), ("our", "hour"), ("way", "weigh", "whey"), ("new", "knew"),
    ("might", "mite"), ("here", "hear"), ("where", "wear", "ware"), ("great", "grate"), ("high", "hi"),
    ("right", "write", "rite"), ("place", "plaice"), ("week", "weak"), ("story", "storey"),
    ("night", "knight"), ("morning", "mourning"), ("find", "fined"), ("read", "reed", "red"),
    ("made", "maid"), ("through", "threw"), ("in", "inn"), ("saw", "sore", "soar"),
    ("father", "farther"), ("son", "sun"), ("whole", "hole"), ("eight", "ate"), ("flower", "flour"),
    ("bear", "bare"), ("deer", "dear"), ("pair", "pear", "pare"), ("sail", "sale"), ("tail", "tale"),
    ("meet", "meat"), ("peace", "piece"), ("plain", "plane"), ("rain", "reign", "rein"), ("road", "rode"),
    ("sent", "cent", "scent"), ("stair", "stare"), ("steal", "steel"), ("wait", "weight"),
    ("waste", "waist"), ("blue", "blew"), ("hair", "hare"), ("heal", "heel"), ("male", "mail"),
    ("mane", "main"), ("knows", "nose"), ("passed", "past"), ("poor", "pour", "pore"),
    ("seen", "scene"), ("weather", "whether"), ("allowed", "aloud"),
    ("berry", "bury"), ("board", "bored"), ("brake", "break"), ("cell", "sell"), ("cereal", "serial"),
    ("chews", "choose"), ("die", "dye"), ("fair", "fare"), ("feat", "feet"), ("guessed", "guest"),
    ("groan", "grown"), ("heard", "herd"), ("hoarse", "horse"), ("idle", "idol"),
    ("key", "quay"), ("leak", "leek"), ("mist", "missed"), ("none", "nun"), ("pale", "pail"),
    ("pause", "paws"), ("principal", "principle"), ("rose", "rows"), ("sight", "site", "cite"),
    ("soul", "sole"), ("stationary", "stationery"), ("toe", "tow"), ("war", "wore"), ("wail", "whale"),
    ("wine", "whine"),
]


def homophones_of(word):
    """The other words of the table that sound like the word, or an empty list."""
    others = []
    for group in HOMOPHONES:
        if word in group:
            others += [w for w in group if w != word and w not in others]
    return others


def codespell_dictionary():
    """The path of codespell's dictionary of misspellings (Debian package codespell)."""
    spec = importlib.util.find_spec("codespell_lib")
    if spec and spec.submodule_search_locations:
        for folder in spec.submodule_search_locations:
            path = os.path.join(folder, "data", "dictionary.txt")
            if os.path.exists(path):
                return path
    return CODESPELL_FALLBACK


def checker_misspellings(data_dir):
    """The spell checker's own table of misspellings and the words meant ("wot": "what"): rare or
    dialect spellings a learner writes for an everyday word, which codespell does not list."""
    try:
        with open(os.path.join(data_dir, "spell_checker_rules.json"), encoding="utf-8") as f:
            table = json.load(f).get("misspellings")
    except (OSError, ValueError, AttributeError):
        return {}
    if not isinstance(table, dict):
        return {}
    return {k: v for k, v in table.items() if isinstance(k, str) and isinstance(v, str)}


def program_words(data_dir):
    """The words the program itself teaches: its word lists, categories, lessons and dictionary."""
    def load(name):
        try:
            with open(os.path.join(data_dir, name), encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    words = set()

    def add(items):
        if isinstance(items, list):
            words.update(w.lower() for w in items if isinstance(w, str))

    lists = load("word_lists.json")
    if isinstance(lists, dict):
        for key in ("common_250", "easy", "medium", "hard"):
            add(lists.get(key))
        add([e.get("word") for e in lists.get("hangman") or [] if isinstance(e, dict)])
    for category in load("categories.json") or []:
        if isinstance(category, dict):
            add(category.get("words"))
    lessons = load("typing_lessons.json")
    if isinstance(lessons, dict):
        add(lessons.get("lesson_vocabulary"))
    dictionary = load("offline_dictionary.json")
    if isinstance(dictionary, dict) and isinstance(dictionary.get("definitions"), dict):
        add(list(dictionary["definitions"]))
    return words


class Misspellings:
    """Known misspellings of everyday words: the spell checker's own table (hidden) and codespell's.

    A word codespell lists as a misspelling is refused when one of its corrections is an
    everyday word and WordNet's tagged texts never use the word itself: "pervious" (previous)
    and "secund" (second) go, while "focussed" and "despatch", British spellings that WordNet
    has seen in use, stay."""

    def __init__(self, everyday, hidden=None, dictionary=None, wordnet=WORDNET):
        self.everyday = everyday
        self.hidden = hidden or {}
        self.table = {}
        with open(dictionary or codespell_dictionary(), encoding="utf-8") as f:
            for line in f:
                wrong, _, right = line.strip().partition("->")
                if right:
                    self.table[wrong] = [c.strip() for c in right.split(",") if c.strip()]
        self.counts = {}
        with open(os.path.join(wordnet, "cntlist.rev"), encoding="latin-1") as f:
            for line in f:
                key, _, count = line.split()
                lemma = key.split("%", 1)[0]
                self.counts[lemma] = self.counts.get(lemma, 0) + int(count)

    def uses(self, word):
        """How often WordNet's tagged texts use the word, read through its plain inflections."""
        forms = {word}
        for ending, base in (("s", ""), ("es", ""), ("ies", "y"), ("ed", ""), ("ed", "e"), ("ing", ""),
                             ("ing", "e"), ("er", ""), ("er", "e"), ("est", ""), ("ers", ""), ("ly", "")):
            if word.endswith(ending) and len(word) > len(ending) + 2:
                stem = word[:-len(ending)]
                forms.add(stem + base)
                if len(stem) > 2 and stem[-1] == stem[-2]:
                    forms.add(stem[:-1])
        return max(self.counts.get(f, 0) for f in forms)

    def meant(self, word):
        """The everyday word a list word misspells, or None."""
        corrections = self.table.get(word)
        if not corrections or self.uses(word) > 0:
            return None
        for c in corrections:
            if c in self.everyday or self.uses(c) >= COMMON_COUNT:
                return c
        return None
