"""What counts as a word for the spelling list: the rules that tools/make-spelling-list
applies and tools/lint-data holds the committed list and the lesson vocabulary to.

The spell checker, Word Chain, Category Challenge and Word Scramble all ask the spelling
list whether a word is real, so an abbreviation there ("bk", "std") is a word that the
games accept and the checker never flags, and a rare variant spelling ("leggins") hides
the misspelling a learner actually made.
"""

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


def has_vowel(word):
    return any(c in VOWELS for c in word.lower())


def refusal(word):
    """Why a spelling-list entry is not a word, or None when it may stay."""
    base = word[:-2] if word.endswith("'s") else word
    if base in MISSPELLING_LIKE:
        return "a variant spelling that hides a common misspelling"
    letters = [c for c in base if c.isalpha()]
    if len(letters) == 1 and base.lower() not in ONE_LETTER_WORDS:
        return "a single letter"
    if letters and not has_vowel(base) and base not in VOWELLESS_WORDS:
        return "an abbreviation (it has no vowel)"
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
