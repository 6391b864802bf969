/*
 * Holds the simulator's fixed demo data as two tables: nine channels and a list of broadcasts
 * whose times are day offsets, not dates. Each broadcast entry marks absent optional fields with
 * sentinels (nullptr, 0 or an empty role string) instead of std::optional, so the whole broadcast
 * table can be a constexpr array of plain pointers and ints. Because the entries carry offsets
 * rather than dates, the same table serves whatever day the catalog is made for. Both accessors
 * hand out read-only spans over storage that lasts until program exit, so callers may keep the
 * spans as long as they like.
 */
#include "catalog_entries.h"

#include <array>
#include <vector>

namespace movra::sim {

namespace {

using enum Availability;
using enum Picture;

// The array's size and element type are deduced from the initialisers, so an entry is added or
// removed just by editing the list. Each entry follows BroadcastEntry's field order: title,
// subtitle, channel id, day offset, hour, minute, length in minutes, genre, country, production
// year, season, episode, roles, picture, availability, description. For example, the first entry
// is on channel 11 at day -1, 20:15, for 90 minutes, so it runs from 20:15 to 21:45 on the day
// before the catalog's day. The recordings come first, with offsets -1 to -13, ordered from the
// nearest day back. The programmed broadcasts follow, with offsets 1 to 6.
constexpr std::array kBroadcasts = {
    // Recorded
    BroadcastEntry{
        "Kommissar Brandt ermittelt", "Der Tote am Deich", 11, -1, 20, 15, 90, "Krimi",
        "Deutschland", 2024, 3, 5,
        "Regie=Katrin Wessel|Drehbuch=Jonas Albrecht|Darsteller=Henrik Lorenz "
        "(Kommissar Brandt), Mira Sandkamp (Jana Heller), Ole Petersen (Hinnerk Thode)",
        own, complete,
        "Am Morgen nach der Sturmflut wird am Deich bei Husum ein toter Fischer "
        "gefunden. Kommissar Brandt stößt bei seinen Ermittlungen auf einen alten Streit "
        "um Fangrechte – und auf ein Geheimnis, das das ganze Dorf zu hüten scheint."},
    BroadcastEntry{"Tagesbild", nullptr, 57, -1, 20, 0, 15, "Nachrichten", "Deutschland", 0, 0, 0,
                   "Moderation=Sabine Kaltenbach", own, complete,
                   "Die Nachrichten des Tages mit Berichten aus dem In- und Ausland, Sport und "
                   "Wetter."},
    BroadcastEntry{"Das Wetter", "Aussichten für morgen", 57, -1, 19, 58, 1, "Wetter",
                   "Deutschland", 0, 0, 0, "", own, complete,
                   "Sonne, Wolken oder Regen? Die Wetteraussichten für Deutschland in einer "
                   "Minute."},
    BroadcastEntry{"Spätausgabe", nullptr, 35, -1, 23, 30, 30, "Magazin", "Deutschland", 0, 0, 0,
                   "Moderation=Deniz Aydın", own, processing,
                   "Das Nachtmagazin aus der Hauptstadt: Gespräche, Reportagen und ein Blick auf "
                   "die Schlagzeilen von morgen."},
    BroadcastEntry{"Expedition Nordmeer", "Wale vor Spitzbergen", 78, -2, 21, 0, 45,
                   "Dokumentation", "Norwegen, Deutschland", 2023, 1, 2,
                   "Regie=Frauke Halvorsen|Sprecher=Matthias Roeder", own, complete,
                   "Im Sommer ziehen Blau- und Finnwale in die nahrungsreichen Gewässer vor "
                   "Spitzbergen. Ein Forschungsteam begleitet sie mit Drohnen und "
                   "Unterwassermikrofonen."},
    BroadcastEntry{"Die Küchenmeister", "Sommerliche Vorspeisen", 14, -2, 18, 30, 30, "Kochen",
                   "Deutschland", 2025, 4, 11, "Moderation=Paul Wegener, Ines Fabricius", own,
                   complete,
                   "Gazpacho, gegrillter Halloumi und ein Salat aus Wassermelone und Feta: drei "
                   "Vorspeisen, die an heißen Tagen schnell gemacht sind."},
    BroadcastEntry{"Revier Kreuzberg", "Falsche Freunde", 35, -3, 19, 25, 50, "Krimiserie",
                   "Deutschland", 2024, 7, 4,
                   "Regie=Tobias Kranich|Darsteller=Leyla Demir (Kommissarin Öztürk), Jan Wolters "
                   "(Kommissar Hahn)",
                   own, complete,
                   "Ein Späti-Besitzer wird überfallen, doch er will keine Anzeige erstatten. "
                   "Öztürk und Hahn ahnen, dass mehr dahintersteckt als ein gewöhnlicher Raub."},
    BroadcastEntry{"Sternstunden der Oper", "Die Zauberflöte aus Salzburg", 21, -3, 20, 15, 165,
                   "Oper", "Österreich", 2024, 0, 0,
                   "Dirigent=Elena Marković|Regie=Bernhard Aigner|Solisten=Lukas Brandner "
                   "(Tamino), Sophie Reiter (Pamina), Aurelia Stein (Königin der Nacht)",
                   own, complete,
                   "Mozarts Zauberflöte in einer gefeierten Neuinszenierung vom Sommer: ein "
                   "Märchen voller Prüfungen, Liebe und Licht, musikalisch fein ausgeleuchtet."},
    BroadcastEntry{"Die Ärztin vom Alpsee", "Schneeblind", 42, -4, 20, 15, 90, "Heimatfilm",
                   "Österreich, Deutschland", 2022, 3, 6,
                   "Regie=Martina Hölzl|Darsteller=Verena Gruber (Dr. Anna Moser), Florian "
                   "Steiner (Sepp Hofer)",
                   own, complete,
                   "Nach einem Lawinenabgang wird ein Skitourengeher vermisst. Dr. Anna Moser "
                   "steigt mit der Bergwacht auf, obwohl ein neuer Wettersturz droht."},
    BroadcastEntry{"Kiebitz fragt nach", "Warum schlafen Igel im Winter?", 63, -4, 17, 0, 10,
                   "Kindersendung", "Deutschland", 2025, 0, 0, "Moderation=Lotta Sommer", own,
                   complete,
                   "Kiebitz besucht eine Igelstation und lernt, wie sich die stacheligen Tiere "
                   "auf den Winter vorbereiten."},
    BroadcastEntry{"Anstoß – Das Fußballmagazin", "Der 24. Spieltag", 14, -5, 22, 45, 75, "Sport",
                   "Deutschland", 2025, 0, 0, "Moderation=Kai Brenner|Experte=Mario Lindner", own,
                   complete,
                   "Alle Spiele, alle Tore: die Zusammenfassungen des Spieltags, Stimmen aus den "
                   "Stadien und die Tabelle."},
    BroadcastEntry{"Der lange Weg nach Hause", nullptr, 11, -5, 22, 0, 110, "Drama",
                   "Frankreich, Deutschland", 2019, 0, 0,
                   "Regie=Claire Dumont|Drehbuch=Claire Dumont, Felix Amsel|Darsteller=Nora "
                   "Lindholm (Marie), Étienne Roussel (Paul), Gisela Brück (Großmutter Ilse)",
                   own, without_hd,
                   "Nach dem Tod ihres Vaters reist Marie von Marseille in das Dorf in der Eifel, "
                   "in dem sie aufgewachsen ist. Zwischen Nachlass und alten Briefen findet sie "
                   "eine Familiengeschichte, die ihr niemand erzählt hat."},
    BroadcastEntry{"Märchenhafte Schlösser", "Neuschwanstein und Herrenchiemsee", 42, -6, 20, 15,
                   45, "Reportage", "Deutschland", 2021, 0, 0, "Sprecherin=Ulrike Baumgärtner", own,
                   complete,
                   "Die Schlösser König Ludwigs II. zwischen Traum und Baustelle: eine Reise zu "
                   "Türmen, Spiegelsälen und den Menschen, die sie heute pflegen."},
    BroadcastEntry{"Wissen kompakt", "Wie funktioniert ein Quantencomputer?", 21, -7, 22, 15, 30,
                   "Wissenschaft", "Deutschland", 2025, 0, 0, "Moderation=Dr. Helene Sauer", own,
                   complete,
                   "Qubits, Überlagerung und Verschränkung – anschaulich erklärt, ohne eine "
                   "einzige Formel."},
    BroadcastEntry{"Talk am Donnerstag", "Wohnen wird zum Luxus", 11, -7, 22, 45, 60, "Talkshow",
                   "Deutschland", 2025, 0, 0,
                   "Moderation=Franziska Lehmann|Gäste=Bernd Kowalski, Aylin Yıldız, Prof. Georg "
                   "Rademacher",
                   own, complete,
                   "Mieten steigen, Neubauten stocken: Wer kann sich das Wohnen in den Städten "
                   "noch leisten, und was hilft wirklich?"},
    BroadcastEntry{"Die Stadt der Wölfe", nullptr, 14, -8, 20, 15, 105, "Thriller", "USA", 2018, 0,
                   0,
                   "Regie=Michael Harlow|Darsteller=Rachel Dunn (Sarah Cole), Owen Pierce (Jack "
                   "Marlow)",
                   channel_fallback, complete,
                   "Eine Journalistin recherchiert in einer verschlafenen Kleinstadt in Montana "
                   "und gerät an Leute, die ihr Schweigen um jeden Preis bewahren wollen."},
    BroadcastEntry{"Inselmord", "Ebbe und Flut", 11, -9, 20, 15, 90, "Krimi", "Deutschland", 2023,
                   2, 1,
                   "Regie=Sven Hartmann|Darsteller=Wiebke Janssen (Kommissarin Ahrens), Mats "
                   "Friedrichsen (Enno Klaasen)",
                   own, complete,
                   "Auf Norderney wird eine Wattführerin tot aufgefunden. Kommissarin Ahrens muss "
                   "mit der letzten Fähre auf die Insel – und sitzt dort fest."},
    BroadcastEntry{"Heimatküche", "Schwäbische Maultaschen", 42, -9, 17, 30, 30, "Kochen",
                   "Deutschland", 2024, 0, 0, "Moderation=Gerlinde Häberle", own, complete,
                   "Gerlinde Häberle zeigt, wie Maultaschen nach dem Rezept ihrer Großmutter "
                   "gelingen – mit Brät, Spinat und viel Geduld."},
    BroadcastEntry{"Abenteuer Wildnis", "Die Bären von Kamtschatka", 78, -10, 19, 15, 45,
                   "Tierdokumentation", "Russland, Deutschland", 2020, 0, 0, "", none, complete,
                   "Auf der Halbinsel Kamtschatka leben so viele Braunbären wie kaum irgendwo "
                   "sonst. Ein Jahr mit einer Bärenmutter und ihren zwei Jungen."},
    BroadcastEntry{"Kiebitz und seine Freunde", "Das große Wettrennen", 63, -10, 7, 30, 25,
                   "Zeichentrick", "Deutschland", 2022, 1, 12, "Regie=Anke Morgenroth", own,
                   complete,
                   "Kiebitz, Maus Mimi und Frosch Quak veranstalten ein Wettrennen rund um den "
                   "Teich. Doch wer am Ende gewinnt, überrascht alle."},
    BroadcastEntry{"Konzert am Abend", "Brahms: Sinfonie Nr. 4", 21, -11, 20, 0, 55, "Musik",
                   "Deutschland", 2024, 0, 0,
                   "Dirigent=Konstantin Weber|Orchester=Rheinische Philharmonie", own, complete,
                   "Die Rheinische Philharmonie spielt Brahms' letzte Sinfonie, aufgezeichnet im "
                   "großen Saal der Tonhalle."},
    BroadcastEntry{"Wirtschaft aktuell", nullptr, 57, -12, 18, 15, 20, "Wirtschaft", "Deutschland",
                   0, 0, 0, "Moderation=Tobias Engel", own, without_hd,
                   "Börse, Unternehmen, Verbraucher: die Wirtschaftsnachrichten des Tages."},
    BroadcastEntry{"Das Geheimnis der Hanse", "Teil 1: Aufstieg", 78, -13, 20, 15, 52, "Geschichte",
                   "Deutschland", 2021, 1, 1, "Regie=Henning Wolters|Sprecher=Dieter Blum", own,
                   complete,
                   "Wie aus einem Bund von Kaufleuten eine Macht wurde, die über Krieg und Frieden "
                   "in Nordeuropa entschied."},
    // Programmed
    BroadcastEntry{"Kommissar Brandt ermittelt", "Schatten über Sylt", 11, 1, 20, 15, 90, "Krimi",
                   "Deutschland", 2025, 3, 6,
                   "Regie=Katrin Wessel|Darsteller=Henrik Lorenz (Kommissar Brandt), Mira "
                   "Sandkamp (Jana Heller)",
                   own, complete,
                   "Ein Immobilienmakler verschwindet nach einem Streit auf einer Sylter "
                   "Gemeindeversammlung. Brandt und Heller ermitteln zwischen Reetdach und "
                   "Rendite."},
    BroadcastEntry{"Tagesbild", nullptr, 57, 1, 20, 0, 15, "Nachrichten", "Deutschland", 0, 0, 0,
                   "Moderation=Sabine Kaltenbach", own, complete,
                   "Die Nachrichten des Tages mit Berichten aus dem In- und Ausland, Sport und "
                   "Wetter."},
    BroadcastEntry{"Expedition Nordmeer", "Eisbären am Polarkreis", 78, 2, 21, 0, 45,
                   "Dokumentation", "Norwegen, Deutschland", 2023, 1, 3,
                   "Regie=Frauke Halvorsen|Sprecher=Matthias Roeder", own, complete,
                   "Das Packeis schmilzt früher als je zuvor. Wie finden Eisbärinnen mit ihren "
                   "Jungen noch genug Nahrung?"},
    BroadcastEntry{"Die Küchenmeister", "Herbstliche Suppen", 14, 3, 18, 30, 30, "Kochen",
                   "Deutschland", 2025, 4, 12, "Moderation=Paul Wegener, Ines Fabricius", own,
                   complete, "Kürbis, Maronen und Linsen: drei Suppen, die wärmen."},
    BroadcastEntry{"Sommer in Ligurien", nullptr, 42, 4, 20, 15, 95, "Komödie",
                   "Italien, Deutschland", 2021, 0, 0,
                   "Regie=Paolo Ferrante|Darsteller=Julia Hartmann (Katja), Marco Bellini "
                   "(Lorenzo)",
                   own, complete,
                   "Katja erbt ein baufälliges Ferienhaus an der italienischen Küste – und einen "
                   "Nachbarn, der es unbedingt kaufen will."},
    BroadcastEntry{"Anstoß – Das Fußballmagazin", "Der 25. Spieltag", 14, 5, 22, 45, 75, "Sport",
                   "Deutschland", 2025, 0, 0, "Moderation=Kai Brenner", own, complete,
                   "Alle Spiele, alle Tore: die Zusammenfassungen des Spieltags, Stimmen aus den "
                   "Stadien und die Tabelle."},
    BroadcastEntry{"Sternstunden der Oper", "La Traviata aus Verona", 21, 6, 20, 15, 150, "Oper",
                   "Italien", 2025, 0, 0,
                   "Dirigent=Alessandro Conti|Solisten=Chiara Valli "
                   "(Violetta), Matteo Greco (Alfredo)",
                   own, complete,
                   "Verdis Tragödie um die Kurtisane Violetta unter freiem Himmel in der Arena di "
                   "Verona."},
};

} // namespace

// Channels are written positionally as id, name, colour, recordable, and camel-case inverted logo
// key, matching Channel's field order. Every channel id used in the broadcast table appears here.
// A broadcast whose channel can't be found would get no image in its JSON. Spree TV (35) is the
// only channel whose inverted logo goes out under the camel-case key. Kinowelt Premium (86) is the
// only one marked not recordable. Together they give the table both key spellings and both
// recordable values.
std::span<const Channel> channel_entries() {
  // Channel holds std::string members, so this table can't be a constexpr array like the
  // broadcasts'. A function-local static is built once, on the first call, and that initialisation
  // is thread-safe. The vector is never changed afterwards.
  static const std::vector<Channel> channels = {
      {11, "Nordfunk Eins", "#0b4f8a", true, false},
      {14, "Westwelle", "#c2410c", true, false},
      {21, "Kanal 3 Kultur", "#6d28d9", true, false},
      {35, "Spree TV", "#be123c", true, true},
      {42, "Alpenland Fernsehen", "#15803d", true, false},
      {57, "Rhein-Main 24", "#0369a1", true, false},
      {63, "Kinderkanal Kiebitz", "#ca8a04", true, false},
      {78, "Doku Plus", "#0f766e", true, false},
      {86, "Kinowelt Premium", "#1f2937", false, false},
  };
  // This converts implicitly to a span over the static vector. The vector lives until program exit
  // and is never resized, so the span's pointer and size stay valid for every caller.
  return channels;
}

// Returns the whole table in its written order. Exactly one entry falls back to the channel's
// picture (Die Stadt der Wölfe), one has no picture (Abenteuer Wildnis), one is still processing
// (Spätausgabe), and two lack HD (Der lange Weg nach Hause, Wirtschaft aktuell). All the others
// are complete and have their own picture. Two entries have an empty role string. Some times sit
// right at edges: Das Wetter runs 19:58 to 19:59, just before Tagesbild at 20:00 on channel 57.
// Spätausgabe starts at day -1, 23:30, and its 30 minutes end exactly at midnight of the catalog's
// day.
std::span<const BroadcastEntry> broadcast_entries() {
  // kBroadcasts has static storage duration, so the span over it never dangles. It holds thirty
  // entries: twenty-three recordings and seven programmed broadcasts.
  return kBroadcasts;
}

} // namespace movra::sim
