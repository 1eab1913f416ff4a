#!/usr/bin/env python3
"""Writes server/data/questions.json, the development server's question bank, from the fact tables
below. Each table row becomes a question whose wrong answers are drawn from other rows of the same
table, so the bank stays consistent when rows are added. Run it again after editing a table."""
import json
import pathlib
import random

OUT = pathlib.Path(__file__).resolve().parents[2] / "server" / "data" / "questions.json"

CAPITALS = [("France", "Paris"), ("Germany", "Berlin"), ("Italy", "Rome"), ("Spain", "Madrid"),
            ("Portugal", "Lisbon"), ("Japan", "Tokyo"), ("Canada", "Ottawa"), ("Australia", "Canberra"),
            ("Brazil", "Brasília"), ("Argentina", "Buenos Aires"), ("Egypt", "Cairo"), ("Kenya", "Nairobi"),
            ("Norway", "Oslo"), ("Sweden", "Stockholm"), ("Finland", "Helsinki"), ("Poland", "Warsaw"),
            ("Greece", "Athens"), ("Turkey", "Ankara"), ("India", "New Delhi"), ("China", "Beijing"),
            ("South Korea", "Seoul"), ("Thailand", "Bangkok"), ("Vietnam", "Hanoi"), ("Peru", "Lima"),
            ("Chile", "Santiago"), ("Mexico", "Mexico City"), ("Ireland", "Dublin"), ("Austria", "Vienna"),
            ("Hungary", "Budapest"), ("Czechia", "Prague"), ("Morocco", "Rabat"), ("Nigeria", "Abuja"),
            ("New Zealand", "Wellington"), ("Switzerland", "Bern"), ("Denmark", "Copenhagen"),
            ("Netherlands", "Amsterdam"), ("Belgium", "Brussels"), ("Iceland", "Reykjavík"),
            ("Colombia", "Bogotá"), ("Indonesia", "Jakarta")]
CONTINENTS = [("Kenya", "Africa"), ("Peru", "South America"), ("Mongolia", "Asia"), ("Portugal", "Europe"),
              ("Ghana", "Africa"), ("Uruguay", "South America"), ("Nepal", "Asia"), ("Estonia", "Europe"),
              ("Namibia", "Africa"), ("Bolivia", "South America"), ("Laos", "Asia"), ("Croatia", "Europe"),
              ("Mali", "Africa"), ("Paraguay", "South America"), ("Cambodia", "Asia"), ("Slovenia", "Europe")]
RIVERS = [("Which river flows through Cairo?", "Nile", "The Nile is usually counted among the two longest rivers on Earth."),
          ("Which river flows through Paris?", "Seine", "The Seine reaches the sea at Le Havre."),
          ("Which river flows through London?", "Thames", "The Thames is tidal as far as Teddington Lock."),
          ("Which river flows through Vienna and Budapest?", "Danube", "The Danube passes through ten countries."),
          ("Which river flows through Baghdad?", "Tigris", "The Tigris and the Euphrates framed ancient Mesopotamia."),
          ("Which river flows through Rome?", "Tiber", "Legend says Romulus and Remus were left on the Tiber."),
          ("Which river carries the most water in the world?", "Amazon", "The Amazon carries more water than the next several rivers combined."),
          ("Which river flows through Kolkata's delta region?", "Ganges", "The Ganges delta is among the largest river deltas in the world."),
          ("Which river flows through Lisbon?", "Tagus", "The Tagus is the longest river of the Iberian Peninsula."),
          ("Which river flows through New Orleans?", "Mississippi", "The Mississippi drains much of the United States.")]

ELEMENTS = [("Gold", "Au"), ("Silver", "Ag"), ("Iron", "Fe"), ("Copper", "Cu"), ("Lead", "Pb"), ("Tin", "Sn"),
            ("Sodium", "Na"), ("Potassium", "K"), ("Mercury", "Hg"), ("Tungsten", "W"), ("Helium", "He"),
            ("Oxygen", "O"), ("Nitrogen", "N"), ("Carbon", "C"), ("Hydrogen", "H"), ("Calcium", "Ca"),
            ("Chlorine", "Cl"), ("Zinc", "Zn"), ("Neon", "Ne"), ("Sulfur", "S"), ("Phosphorus", "P"),
            ("Magnesium", "Mg"), ("Aluminium", "Al"), ("Silicon", "Si"), ("Uranium", "U"), ("Platinum", "Pt"),
            ("Nickel", "Ni"), ("Iodine", "I"), ("Argon", "Ar"), ("Lithium", "Li")]
PLANETS = [("Which planet is closest to the Sun?", "Mercury", "A year on Mercury lasts 88 Earth days."),
           ("Which planet is the largest in the Solar System?", "Jupiter", "Jupiter is more than twice as massive as all other planets together."),
           ("Which planet is known as the Red Planet?", "Mars", "Iron oxide dust gives Mars its colour."),
           ("Which planet has the most famous ring system?", "Saturn", "Saturn's rings are mostly water ice."),
           ("Which planet rotates on its side?", "Uranus", "Uranus is tilted by about 98 degrees."),
           ("Which planet is the hottest?", "Venus", "Its thick carbon dioxide atmosphere traps heat."),
           ("Which planet is farthest from the Sun?", "Neptune", "Neptune was found by mathematics before it was seen."),
           ("On which planet do we live?", "Earth", "Earth is the only planet not named after a god.")]
BODY = [("How many bones does an adult human have?", ["206", "186", "226", "256"], "Babies are born with about 300 bones that fuse over time."),
        ("Which organ pumps blood around the body?", ["Heart", "Liver", "Lungs", "Kidney"], "An adult heart beats about 100,000 times a day."),
        ("What is the largest organ of the human body?", ["Skin", "Liver", "Brain", "Heart"], None),
        ("Which blood cells fight infection?", ["White blood cells", "Red blood cells", "Platelets"], None),
        ("Where is the femur?", ["Thigh", "Arm", "Skull", "Chest"], "The femur is the longest bone in the body."),
        ("Which gas do we breathe out more of than we breathe in?", ["Carbon dioxide", "Oxygen", "Nitrogen"], None),
        ("How many chambers does the human heart have?", ["Four", "Two", "Three", "Six"], None),
        ("Which part of the eye gives it its colour?", ["Iris", "Pupil", "Retina", "Cornea"], None)]

EVENTS = [("the first Moon landing", 1969), ("the fall of the Berlin Wall", 1989), ("the sinking of the Titanic", 1912),
          ("the start of the First World War", 1914), ("the end of the Second World War", 1945),
          ("Columbus's first voyage to the Americas", 1492), ("the storming of the Bastille", 1789),
          ("the signing of the Magna Carta", 1215), ("the Battle of Hastings", 1066), ("the first powered flight by the Wright brothers", 1903),
          ("the launch of Sputnik 1", 1957), ("the American Declaration of Independence", 1776),
          ("the founding of the United Nations", 1945), ("the first modern Olympic Games", 1896),
          ("the opening of the Suez Canal", 1869), ("South Africa's first all-race elections", 1994),
          ("the Great Fire of London", 1666), ("the invention of Gutenberg's printing press", 1440)]
INVENTORS = [("the telephone", "Alexander Graham Bell"), ("the phonograph", "Thomas Edison"),
             ("the World Wide Web", "Tim Berners-Lee"), ("dynamite", "Alfred Nobel"), ("the theory of relativity", "Albert Einstein"),
             ("penicillin's discovery", "Alexander Fleming"), ("the separate condenser for steam engines", "James Watt"),
             ("radioactivity research that won two Nobel Prizes", "Marie Curie"), ("the laws of motion", "Isaac Newton"),
             ("the theory of evolution by natural selection", "Charles Darwin"), ("alternating current motors", "Nikola Tesla"),
             ("the first widely used polio vaccine", "Jonas Salk")]

BOOKS = [("Pride and Prejudice", "Jane Austen"), ("Romeo and Juliet", "William Shakespeare"), ("1984", "George Orwell"),
         ("Moby-Dick", "Herman Melville"), ("War and Peace", "Leo Tolstoy"), ("Don Quixote", "Miguel de Cervantes"),
         ("The Odyssey", "Homer"), ("Great Expectations", "Charles Dickens"), ("Frankenstein", "Mary Shelley"),
         ("The Old Man and the Sea", "Ernest Hemingway"), ("One Hundred Years of Solitude", "Gabriel García Márquez"),
         ("Crime and Punishment", "Fyodor Dostoevsky"), ("Les Misérables", "Victor Hugo"), ("The Hobbit", "J. R. R. Tolkien"),
         ("Dracula", "Bram Stoker"), ("Jane Eyre", "Charlotte Brontë"), ("Wuthering Heights", "Emily Brontë"),
         ("The Divine Comedy", "Dante Alighieri"), ("Alice's Adventures in Wonderland", "Lewis Carroll"),
         ("Treasure Island", "Robert Louis Stevenson"), ("Hamlet", "William Shakespeare"), ("Oliver Twist", "Charles Dickens"),
         ("Emma", "Jane Austen"), ("Anna Karenina", "Leo Tolstoy")]
CHARACTERS = [("Sherlock Holmes", "Arthur Conan Doyle"), ("Hercule Poirot", "Agatha Christie"), ("Captain Nemo", "Jules Verne"),
              ("Ebenezer Scrooge", "Charles Dickens"), ("Elizabeth Bennet", "Jane Austen"), ("Huckleberry Finn", "Mark Twain"),
              ("Peter Pan", "J. M. Barrie"), ("Winnie-the-Pooh", "A. A. Milne"), ("Captain Ahab", "Herman Melville"),
              ("Jay Gatsby", "F. Scott Fitzgerald")]

FAMILIES = [("Violin", "Strings"), ("Cello", "Strings"), ("Harp", "Strings"), ("Double bass", "Strings"),
            ("Flute", "Woodwind"), ("Clarinet", "Woodwind"), ("Oboe", "Woodwind"), ("Bassoon", "Woodwind"),
            ("Trumpet", "Brass"), ("Trombone", "Brass"), ("Tuba", "Brass"), ("French horn", "Brass"),
            ("Timpani", "Percussion"), ("Xylophone", "Percussion"), ("Snare drum", "Percussion"), ("Triangle", "Percussion")]
MUSIC = [("How many lines does a musical staff have?", ["Five", "Four", "Six", "Seven"], None),
         ("Which composer wrote the 'Moonlight' Sonata?", ["Ludwig van Beethoven", "Wolfgang Amadeus Mozart", "Johann Sebastian Bach", "Frédéric Chopin"], None),
         ("Who composed 'The Four Seasons'?", ["Antonio Vivaldi", "George Frideric Handel", "Joseph Haydn", "Franz Schubert"], "Each of its four concertos depicts one season."),
         ("How many keys does a standard piano have?", ["88", "76", "92", "64"], "52 of them are white and 36 black."),
         ("What does 'forte' tell a musician to do?", ["Play loudly", "Play softly", "Play faster", "Play slower"], None),
         ("Which composer kept writing music after losing his hearing?", ["Ludwig van Beethoven", "Claude Debussy", "Johannes Brahms", "Giuseppe Verdi"], None),
         ("How many beats does a whole note last in 4/4 time?", ["Four", "Two", "One", "Eight"], None),
         ("Which opera composer wrote 'La Traviata'?", ["Giuseppe Verdi", "Giacomo Puccini", "Richard Wagner", "Georges Bizet"], None),
         ("Which instrument has pedals, pipes and stops?", ["Organ", "Harp", "Accordion", "Harpsichord"], None),
         ("What is a group of four musicians called?", ["Quartet", "Trio", "Quintet", "Octet"], None)]

TEAM_SIZES = [("football (soccer)", "11"), ("basketball", "5"), ("volleyball", "6"), ("ice hockey", "6"),
              ("rugby union", "15"), ("water polo", "7"), ("baseball", "9"), ("netball", "7"), ("cricket", "11"),
              ("handball", "7"), ("rugby league", "13"), ("field hockey", "11")]
OLYMPICS = [(1896, "Athens"), (1900, "Paris"), (1908, "London"), (1936, "Berlin"), (1964, "Tokyo"), (1968, "Mexico City"),
            (1972, "Munich"), (1976, "Montreal"), (1980, "Moscow"), (1984, "Los Angeles"), (1988, "Seoul"),
            (1992, "Barcelona"), (1996, "Atlanta"), (2000, "Sydney"), (2004, "Athens"), (2008, "Beijing"),
            (2012, "London"), (2016, "Rio de Janeiro")]
SPORTS = [("In which sport is the term 'love' used for a score of zero?", ["Tennis", "Golf", "Cricket", "Rowing"], None),
          ("How long is a marathon, roughly?", ["42.2 km", "26.2 km", "50 km", "32.5 km"], "The distance was fixed in 1921."),
          ("How many rings are on the Olympic flag?", ["Five", "Four", "Six", "Seven"], None),
          ("In golf, what is one stroke under par called?", ["Birdie", "Eagle", "Bogey", "Albatross"], None),
          ("Which sport uses a shuttlecock?", ["Badminton", "Squash", "Table tennis", "Lacrosse"], None),
          ("How many points is a touchdown worth in American football?", ["6", "7", "3", "2"], None),
          ("What colour is the centre of an archery target?", ["Gold", "Red", "Blue", "Black"], None),
          ("In chess, which piece can only move diagonally?", ["Bishop", "Rook", "Knight", "King"], None)]

SHAPES = [("triangle", 3), ("square", 4), ("pentagon", 5), ("hexagon", 6), ("heptagon", 7), ("octagon", 8),
          ("nonagon", 9), ("decagon", 10), ("dodecagon", 12)]
PRIMES = [2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97]

YOUNG = [("cat", "Kitten"), ("dog", "Puppy"), ("cow", "Calf"), ("horse", "Foal"), ("sheep", "Lamb"), ("goat", "Kid"),
         ("kangaroo", "Joey"), ("frog", "Tadpole"), ("swan", "Cygnet"), ("goose", "Gosling"), ("owl", "Owlet"),
         ("deer", "Fawn"), ("bear", "Cub"), ("pig", "Piglet"), ("eagle", "Eaglet"), ("duck", "Duckling"),
         ("hare", "Leveret"), ("eel", "Elver")]
GROUPS = [("lions", "Pride"), ("wolves", "Pack"), ("fish", "School"), ("crows", "Murder"), ("geese on the ground", "Gaggle"),
          ("cows", "Herd"), ("bees", "Swarm"), ("owls", "Parliament"), ("whales", "Pod"), ("ants", "Colony"),
          ("flamingos", "Flamboyance"), ("ravens", "Unkindness")]
CLASSES = [("dolphin", "Mammal"), ("bat", "Mammal"), ("whale", "Mammal"), ("platypus", "Mammal"), ("penguin", "Bird"),
           ("ostrich", "Bird"), ("kiwi", "Bird"), ("emu", "Bird"), ("crocodile", "Reptile"), ("gecko", "Reptile"),
           ("tortoise", "Reptile"), ("chameleon", "Reptile"), ("salmon", "Fish"), ("shark", "Fish"), ("seahorse", "Fish"),
           ("tuna", "Fish"), ("salamander", "Amphibian"), ("newt", "Amphibian"), ("toad", "Amphibian"), ("axolotl", "Amphibian")]

DISHES = [("Paella", "Spain"), ("Sushi", "Japan"), ("Goulash", "Hungary"), ("Pierogi", "Poland"), ("Moussaka", "Greece"),
          ("Kimchi", "South Korea"), ("Tacos", "Mexico"), ("Pad thai", "Thailand"), ("Pho", "Vietnam"), ("Ceviche", "Peru"),
          ("Poutine", "Canada"), ("Haggis", "Scotland"), ("Couscous", "Morocco"), ("Risotto", "Italy"), ("Feijoada", "Brazil"),
          ("Borscht", "Ukraine"), ("Fondue", "Switzerland"), ("Bratwurst", "Germany"), ("Baklava", "Turkey"), ("Injera", "Ethiopia")]
FOOD = [("What is the main ingredient of guacamole?", ["Avocado", "Tomato", "Cucumber", "Pea"], None),
        ("Which nut is used to make marzipan?", ["Almond", "Walnut", "Hazelnut", "Cashew"], None),
        ("What is tofu made from?", ["Soybeans", "Rice", "Wheat", "Chickpeas"], None),
        ("Which spice is the most expensive by weight?", ["Saffron", "Cinnamon", "Pepper", "Nutmeg"], "Saffron is the dried stigma of a crocus flower."),
        ("What are dried plums called?", ["Prunes", "Raisins", "Dates", "Figs"], None),
        ("Hummus is made mainly from which pulse?", ["Chickpeas", "Lentils", "Kidney beans"], None),
        ("Which grain is used to make traditional Japanese sake?", ["Rice", "Barley", "Wheat"], None),
        ("Is a tomato botanically a fruit?", ["Yes", "No"], "Botanically a tomato is a berry."),
        ("Which vegetable is used to make sauerkraut?", ["Cabbage", "Carrot", "Onion", "Beetroot"], None),
        ("What gives bread its rise in most recipes?", ["Yeast", "Salt", "Sugar", "Butter"], None)]

FRENCH = [("cat", "chat"), ("dog", "chien"), ("house", "maison"), ("water", "eau"), ("bread", "pain"), ("cheese", "fromage"),
          ("book", "livre"), ("apple", "pomme"), ("sun", "soleil"), ("moon", "lune"), ("tree", "arbre"), ("car", "voiture"),
          ("friend", "ami"), ("school", "école"), ("red", "rouge"), ("green", "vert"), ("night", "nuit"), ("sea", "mer")]
OPPOSITES = [("ancient", "Modern"), ("generous", "Mean"), ("shallow", "Deep"), ("victory", "Defeat"), ("expand", "Contract"),
             ("scarce", "Plentiful"), ("timid", "Bold"), ("vertical", "Horizontal"), ("accept", "Refuse"), ("artificial", "Natural"),
             ("permanent", "Temporary"), ("minimum", "Maximum"), ("praise", "Criticise"), ("rural", "Urban"), ("visible", "Hidden"),
             ("arrive", "Depart"), ("fragile", "Sturdy"), ("guilty", "Innocent")]

ABBREVIATIONS = [("CPU", "Central Processing Unit"), ("RAM", "Random Access Memory"), ("USB", "Universal Serial Bus"),
                 ("HTML", "HyperText Markup Language"), ("GPS", "Global Positioning System"), ("PDF", "Portable Document Format"),
                 ("LED", "Light-Emitting Diode"), ("NASA", "National Aeronautics and Space Administration"),
                 ("URL", "Uniform Resource Locator"), ("SSD", "Solid-State Drive"), ("DNS", "Domain Name System"),
                 ("ROM", "Read-Only Memory"), ("LCD", "Liquid-Crystal Display"), ("HTTP", "HyperText Transfer Protocol")]
TECH = [("How many bits are in a byte?", ["8", "4", "16", "10"], None),
        ("What is the binary number 101 in decimal?", ["5", "3", "6", "101"], None),
        ("Which company first sold the Walkman?", ["Sony", "Philips", "Panasonic", "Toshiba"], None),
        ("What does a router mainly do?", ["Forwards network traffic", "Stores files", "Prints pages", "Cools the computer"], None),
        ("Which key combination usually copies selected text?", ["Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z"], None),
        ("Roughly how many bytes are in a kilobyte, by the metric prefix?", ["1,000", "100", "10,000", "1,000,000"], None),
        ("Is a compiler a program that translates source code?", ["Yes", "No"], None),
        ("Which number system uses only the digits 0 and 1?", ["Binary", "Decimal", "Hexadecimal", "Octal"], None)]


class Bank:
    def __init__(self):
        self.categories = []
        self.next_question = 1

    def category(self, cid, title, desc):
        entry = {"id": cid, "title": title, "desc": desc, "topics": []}
        self.categories.append(entry)
        return entry

    def topic(self, category, tid, title):
        entry = {"id": tid, "title": title, "questions": []}
        category["topics"].append(entry)
        return entry

    def add(self, topic, text, answers, fact=None, image=False):
        question = {"id": self.next_question, "text": text, "answers": answers}
        if fact:
            question["fact"] = fact
        if image:
            question["image"] = True  # tools/make-pictures draws it
        topic["questions"].append(question)
        self.next_question += 1


def distractors(rng, right, pool, count=3):
    options = sorted({value for value in pool if value != right})
    rng.shuffle(options)
    return options[:count]


def table(bank, topic, rows, text, fact=None, wrong=3, rng=None):
    pool = [answer for _, answer in rows]
    for key, answer in rows:
        bank.add(topic, text.format(key), [answer] + distractors(rng, answer, pool, wrong),
                 fact.format(key=key, answer=answer) if fact else None)


def hand(bank, topic, rows):
    for text, answers, fact in rows:
        bank.add(topic, text, answers, fact)


def build():
    rng = random.Random(20260101)
    bank = Bank()

    geo = bank.category(1, "Geography", "Countries, capitals, rivers and the map of the world.")
    table(bank, bank.topic(geo, 101, "Capitals"), CAPITALS, "What is the capital of {}?",
          "The capital of {key} is {answer}.", rng=rng)
    table(bank, bank.topic(geo, 102, "Continents"), CONTINENTS, "On which continent is {}?",
          "{key} lies in {answer}.", rng=rng)
    rivers = bank.topic(geo, 103, "Rivers")
    for text, river, fact in RIVERS:
        bank.add(rivers, text, [river] + distractors(rng, river, [r for _, r, _ in RIVERS]), fact)

    sci = bank.category(2, "Science", "Elements, planets and the human body.")
    table(bank, bank.topic(sci, 201, "Chemical symbols"), ELEMENTS, "What is the chemical symbol of {}?",
          "{key} has the symbol {answer}.", rng=rng)
    table(bank, bank.topic(sci, 202, "Elements by symbol"), [(s, e) for e, s in ELEMENTS],
          "Which element has the symbol {}?", rng=rng)
    planets = bank.topic(sci, 203, "Planets")
    for text, planet, fact in PLANETS:
        bank.add(planets, text, [planet] + distractors(rng, planet, [p for _, p, _ in PLANETS]), fact)
    hand(bank, bank.topic(sci, 204, "Human body"), BODY)

    his = bank.category(3, "History", "Dates and people that changed the world.")
    years = bank.topic(his, 301, "Famous years")
    for event, year in EVENTS:
        wrong = rng.sample([year - 11, year - 5, year - 2, year + 3, year + 7, year + 13], 3)
        bank.add(years, f"In which year was {event}?", [str(year)] + [str(w) for w in wrong],
                 f"The year of {event} was {year}.")
    table(bank, bank.topic(his, 302, "Pioneers"), INVENTORS, "Who is best known for {}?", rng=rng)

    lit = bank.category(4, "Literature", "Books, authors and the characters they created.")
    table(bank, bank.topic(lit, 401, "Authors"), BOOKS, "Who wrote \"{}\"?", "\"{key}\" was written by {answer}.",
          rng=rng)
    table(bank, bank.topic(lit, 402, "Characters"), CHARACTERS, "Which author created {}?", rng=rng)

    mus = bank.category(5, "Music", "Instruments, composers and how music is written.")
    table(bank, bank.topic(mus, 501, "Orchestra"), FAMILIES, "To which family of the orchestra does the {} belong?",
          "The {key} belongs to the {answer} family.", rng=rng)
    hand(bank, bank.topic(mus, 502, "Classical music"), MUSIC)

    spo = bank.category(6, "Sports", "Teams, games and the Olympics.")
    table(bank, bank.topic(spo, 601, "Team sizes"), TEAM_SIZES, "How many players does one side field in {}?",
          rng=rng)
    table(bank, bank.topic(spo, 602, "Olympic hosts"), [(str(y), c) for y, c in OLYMPICS],
          "Which city hosted the Summer Olympics in {}?", "The {key} Summer Olympics were held in {answer}.", rng=rng)
    hand(bank, bank.topic(spo, 603, "Rules and terms"), SPORTS)

    mat = bank.category(7, "Mathematics", "Numbers, shapes and quick sums.")
    sums = bank.topic(mat, 701, "Mental arithmetic")
    for _ in range(30):
        a, b = rng.randint(12, 99), rng.randint(3, 19)
        op = rng.choice(["+", "-", "×"])
        value = a + b if op == "+" else a - b if op == "-" else a * b
        wrong = sorted({value + d for d in (-10, -2, -1, 1, 2, 10)} - {value})
        bank.add(sums, f"What is {a} {op} {b}?", [str(value)] + [str(w) for w in rng.sample(wrong, 3)])
    shapes = bank.topic(mat, 702, "Shapes")
    for name, sides in SHAPES:
        wrong = rng.sample([s for s in range(3, 13) if s != sides], 3)
        bank.add(shapes, f"How many sides does a {name} have?", [str(sides)] + [str(w) for w in wrong],
                 f"A {name} has {sides} sides.", image=True)
    primes = bank.topic(mat, 703, "Prime numbers")
    for number in rng.sample(range(2, 100), 24):
        is_prime = number in PRIMES
        bank.add(primes, f"Is {number} a prime number?", ["Yes", "No"] if is_prime else ["No", "Yes"],
                 f"{number} is {'a prime' if is_prime else 'not a prime'} number.")

    ani = bank.category(8, "Animals", "Creatures great and small, their young and their groups.")
    table(bank, bank.topic(ani, 801, "Young animals"), YOUNG, "What is a young {} called?",
          "A young {key} is called a {answer}.", rng=rng)
    table(bank, bank.topic(ani, 802, "Animal groups"), GROUPS, "What is a group of {} called?",
          "A group of {key} is a {answer}.", rng=rng)
    table(bank, bank.topic(ani, 803, "Animal classes"), CLASSES, "To which class of animals does the {} belong?",
          "The {key} is a {answer}.", rng=rng)

    food = bank.category(9, "Food and Drink", "Dishes of the world and what goes into them.")
    table(bank, bank.topic(food, 901, "World dishes"), DISHES, "Which country is {} most associated with?",
          "{key} is a classic of {answer}.", rng=rng)
    hand(bank, bank.topic(food, 902, "Ingredients"), FOOD)

    lang = bank.category(10, "Language", "Words, their opposites and their French cousins.")
    table(bank, bank.topic(lang, 1001, "French words"), FRENCH, "What is the French word for \"{}\"?",
          "\"{key}\" in French is \"{answer}\".", rng=rng)
    table(bank, bank.topic(lang, 1002, "Opposites"), OPPOSITES, "What is the opposite of \"{}\"?", rng=rng)

    tech = bank.category(11, "Technology", "Computers, networks and the abbreviations around them.")
    table(bank, bank.topic(tech, 1101, "Abbreviations"), ABBREVIATIONS, "What does {} stand for?",
          "{key} stands for {answer}.", rng=rng)
    hand(bank, bank.topic(tech, 1102, "Computing basics"), TECH)
    return bank


def main():
    bank = build()
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(json.dumps({"categories": bank.categories}, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    print(f"{bank.next_question - 1} questions in {len(bank.categories)} categories -> {OUT}")


if __name__ == "__main__":
    main()
