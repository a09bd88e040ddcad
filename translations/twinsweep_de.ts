<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccessPanel</name>
    <message>
        <source>Give access for scanning in your HardDisk</source>
        <translation>Zugriff zum Durchsuchen Ihrer Festplatte gewähren</translation>
    </message>
    <message>
        <source>Confirm Access</source>
        <translation>Zugriff bestätigen</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Start Again</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb</translation>
    </message>
    <message>
        <source>New Scan</source>
        <translation>Neue Suche</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Start Scan</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>0 Byte</source>
        <translation>0 Byte</translation>
    </message>
    <message>
        <source>Scanning.</source>
        <translation>Suche läuft.</translation>
    </message>
    <message>
        <source>Scanning..</source>
        <translation>Suche läuft..</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Reading files: %1 of %2</source>
        <translation>Dateien werden gelesen: %1 von %2</translation>
    </message>
    <message>
        <source>Comparing…</source>
        <translation>Vergleiche …</translation>
    </message>
    <message>
        <source>Done Scanning</source>
        <translation>Suche beendet</translation>
    </message>
    <message>
        <source>Scan complete. Click Next to review the duplicates.</source>
        <translation>Suche abgeschlossen. Klicken Sie auf „Weiter“, um die Duplikate zu prüfen.</translation>
    </message>
    <message>
        <source>Scan complete. Nothing here is stored twice.</source>
        <translation>Suche abgeschlossen. Hier ist nichts doppelt gespeichert.</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add Folders…</source>
        <translation>Ordner &amp;hinzufügen …</translation>
    </message>
    <message>
        <source>Scan &amp;Home Folder</source>
        <translation>&amp;Persönlichen Ordner durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Classic Scan</source>
        <translation>&amp;Klassische Suche</translation>
    </message>
    <message>
        <source>Open Classic Window</source>
        <translation>Klassisches Fenster öffnen</translation>
    </message>
    <message>
        <source>&amp;New Scan</source>
        <translation>&amp;Neue Suche</translation>
    </message>
    <message>
        <source>Add Files and Folders…</source>
        <translation>Dateien und Ordner hinzufügen …</translation>
    </message>
    <message>
        <source>&amp;Scan</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Scan &amp;Photo Library…</source>
        <translation>&amp;Fotomediathek durchsuchen …</translation>
    </message>
    <message>
        <source>Scan S&amp;tatus</source>
        <translation>Such&amp;status</translation>
    </message>
    <message>
        <source>Select &amp;All Duplicates</source>
        <translation>&amp;Alle Duplikate auswählen</translation>
    </message>
    <message>
        <source>&amp;Deselect All</source>
        <translation>Auswahl au&amp;fheben</translation>
    </message>
    <message>
        <source>&amp;Remove Selected…</source>
        <translation>Ausgewählte &amp;entfernen …</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>Su&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Minimize</source>
        <translation>&amp;Minimieren</translation>
    </message>
    <message>
        <source>Enter &amp;Full Screen</source>
        <translation>&amp;Vollbild</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Rate Twinsweep…</source>
        <translation>Twinsweep &amp;bewerten …</translation>
    </message>
    <message>
        <source>&amp;About Twinsweep</source>
        <translation>&amp;Über Twinsweep</translation>
    </message>
    <message>
        <source>About Twinsweep</source>
        <translation>Über Twinsweep</translation>
    </message>
    <message>
        <source>&lt;b&gt;Twinsweep %1&lt;/b&gt;&lt;p&gt;Finds duplicate files and folders and helps you remove the extra copies safely.&lt;/p&gt;</source>
        <translation>&lt;b&gt;Twinsweep %1&lt;/b&gt;&lt;p&gt;Findet doppelte Dateien und Ordner und hilft Ihnen, die überzähligen Kopien sicher zu entfernen.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&amp;Open Results…</source>
        <translation>Ergebnisse ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>&amp;Export Results…</source>
        <translation>Ergebnisse e&amp;xportieren …</translation>
    </message>
    <message>
        <source>&amp;Review Selected for Removal…</source>
        <translation>Ausgewählte zum Entfernen &amp;prüfen …</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>more than %1</source>
        <translation>mehr als %1</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>nicht lesbar</translation>
    </message>
    <message>
        <source>at least %1</source>
        <translation>mindestens %1</translation>
    </message>
    <message>
        <source>No file manager answered, so “%1” cannot be shown.</source>
        <translation>Kein Dateimanager hat geantwortet, daher kann „%1“ nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>No application is set up to open “%1”.</source>
        <translation>Keine Anwendung ist zum Öffnen von „%1“ eingerichtet.</translation>
    </message>
    <message>
        <source>Open Trash</source>
        <translation>Papierkorb öffnen</translation>
    </message>
    <message>
        <source>No file manager answered, so the Trash cannot be shown.</source>
        <translation>Kein Dateimanager hat geantwortet, daher kann der Papierkorb nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>Keep Copies in Folder</source>
        <translation>Kopien in Ordner behalten</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Keep copies in folder…</source>
        <translation>Kopien in Ordner behalten …</translation>
    </message>
    <message>
        <source>Keep the copies inside a folder you choose and select the others</source>
        <translation>Die Kopien in einem gewählten Ordner behalten und die anderen auswählen</translation>
    </message>
    <message>
        <source>Also Select Copies Sharing Storage</source>
        <translation>Auch Kopien mit gemeinsamem Speicher auswählen</translation>
    </message>
    <message>
        <source>Clones of the kept copy on copy-on-write disks take no space of their own</source>
        <translation>Klone der behaltenen Kopie belegen auf Copy-on-Write-Datenträgern keinen eigenen Platz</translation>
    </message>
    <message>
        <source>Newest and Oldest by Creation Date</source>
        <translation>Neueste und älteste nach Erstellungsdatum</translation>
    </message>
    <message>
        <source>Newest and Oldest by Modification Date</source>
        <translation>Neueste und älteste nach Änderungsdatum</translation>
    </message>
    <message>
        <source>1 copy</source>
        <translation>1 Kopie</translation>
    </message>
    <message>
        <source>%1 copies</source>
        <translation>%1 Kopien</translation>
    </message>
    <message>
        <source>, a folder</source>
        <translation>, ein Ordner</translation>
    </message>
    <message>
        <source>, all of them folders</source>
        <translation>, alle davon Ordner</translation>
    </message>
    <message>
        <source>, 1 of them a folder</source>
        <translation>, davon 1 Ordner</translation>
    </message>
    <message>
        <source>, %1 of them folders</source>
        <translation>, davon %1 Ordner</translation>
    </message>
    <message>
        <source>Moved to the Trash: %1.</source>
        <translation>In den Papierkorb verschoben: %1.</translation>
    </message>
    <message>
        <source>Deleted for good: %1.</source>
        <translation>Endgültig gelöscht: %1.</translation>
    </message>
    <message>
        <source>Replaced by links: %1.</source>
        <translation>Durch Verknüpfungen ersetzt: %1.</translation>
    </message>
    <message>
        <source>This frees %1: %2%3.</source>
        <translation>Dadurch werden %1 frei: %2%3.</translation>
    </message>
    <message>
        <source>The space comes free once the Trash is emptied.</source>
        <translation>Der Platz wird frei, sobald der Papierkorb geleert ist.</translation>
    </message>
    <message>
        <source>Removing them frees %1%2.</source>
        <translation>Ihr Entfernen gibt %1 frei%2.</translation>
    </message>
    <message>
        <source>Made to share storage with the kept copies: %1.</source>
        <translation>Mit den behaltenen Kopien auf gemeinsamen Speicher gebracht: %1.</translation>
    </message>
</context>
<context>
    <name>RatingPrompt</name>
    <message>
        <source>Rate Twinsweep</source>
        <translation>Twinsweep bewerten</translation>
    </message>
    <message>
        <source>Are you enjoying Twinsweep?</source>
        <translation>Gefällt Ihnen Twinsweep?</translation>
    </message>
    <message>
        <source>Your answer stays on this computer.</source>
        <translation>Ihre Antwort bleibt auf diesem Computer.</translation>
    </message>
    <message>
        <source>Yes!</source>
        <translation>Ja!</translation>
    </message>
    <message>
        <source>Not really</source>
        <translation>Eher nicht</translation>
    </message>
    <message>
        <source>Would you rate Twinsweep?</source>
        <translation>Möchten Sie Twinsweep bewerten?</translation>
    </message>
    <message>
        <source>A rating on the store page helps other people find it. It takes a minute.</source>
        <translation>Eine Bewertung auf der Store-Seite hilft anderen, Twinsweep zu finden. Es dauert nur eine Minute.</translation>
    </message>
    <message>
        <source>No, thanks</source>
        <translation>Nein, danke</translation>
    </message>
    <message>
        <source>Thank you for telling us.</source>
        <translation>Danke für Ihre Rückmeldung.</translation>
    </message>
    <message>
        <source>We keep working on making Twinsweep better.</source>
        <translation>Wir arbeiten weiter daran, Twinsweep zu verbessern.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>SizeFormat</name>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>PB</source>
        <translation>PB</translation>
    </message>
    <message>
        <source>EB</source>
        <translation>EB</translation>
    </message>
    <message>
        <source>Zero KB</source>
        <translation>Null KB</translation>
    </message>
    <message>
        <source>byte</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Byte</translation>
    </message>
    <message>
        <source>0 Byte</source>
        <translation>0 Byte</translation>
    </message>
    <message>
        <source>0 byte</source>
        <translation>0 Byte</translation>
    </message>
</context>
<context>
    <name>app::UndoResultDialog</name>
    <message>
        <source>1 copy</source>
        <translation>1 Kopie</translation>
    </message>
    <message>
        <source>%1 copies</source>
        <translation>%1 Kopien</translation>
    </message>
    <message>
        <source>“%1” of %2</source>
        <translation>„%1“ vom %2</translation>
    </message>
    <message>
        <source>Restored %1 from %2.</source>
        <translation>%1 aus %2 wiederhergestellt.</translation>
    </message>
    <message>
        <source>Restored %1 of %2 from %3.</source>
        <translation>%1 von %2 aus %3 wiederhergestellt.</translation>
    </message>
    <message>
        <source>&amp;Undo Last Removal</source>
        <translation>Letztes Entfernen &amp;widerrufen</translation>
    </message>
    <message>
        <source>Undo Last Removal</source>
        <translation>Letztes Entfernen widerrufen</translation>
    </message>
    <message>
        <source>Not restored: %1</source>
        <translation>Nicht wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>Restored items are not added back to the results; scan again to see them.</source>
        <translation>Wiederhergestellte Objekte erscheinen nicht wieder in den Ergebnissen; suchen Sie erneut, um sie zu sehen.</translation>
    </message>
    <message>
        <source>The journal could not record this undo: %1</source>
        <translation>Das Protokoll konnte diesen Widerruf nicht festhalten: %1</translation>
    </message>
</context>
<context>
    <name>classic</name>
    <message>
        <source>%ld of %ld %s (%s) selected</source>
        <translation>%ld von %ld %s (%s) ausgewählt</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplikat</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Duplikate</translation>
    </message>
    <message>
        <source>%lu of %lu</source>
        <translation>%lu von %lu</translation>
    </message>
    <message>
        <source>%s of %s selected</source>
        <translation>%s von %s ausgewählt</translation>
    </message>
    <message>
        <source>Size: %s</source>
        <translation>Größe: %s</translation>
    </message>
    <message>
        <source>No duplicate files found in selected directory</source>
        <translation>Im ausgewählten Ordner wurden keine doppelten Dateien gefunden</translation>
    </message>
    <message>
        <source>%ld %s(%s) found</source>
        <translation>%ld %s (%s) gefunden</translation>
    </message>
    <message>
        <source>duplicate</source>
        <translation>Duplikat</translation>
    </message>
    <message>
        <source>duplicates</source>
        <translation>Duplikate</translation>
    </message>
    <message>
        <source>Scan completed and no duplicate found</source>
        <translation>Suche abgeschlossen, keine Duplikate gefunden</translation>
    </message>
    <message>
        <source>Scan completed</source>
        <translation>Suche abgeschlossen</translation>
    </message>
    <message>
        <source>Select Pictures Folder</source>
        <translation>Bilderordner auswählen</translation>
    </message>
    <message>
        <source>This option will scan all duplicate photos in your Pictures folder, or in a folder of it you choose.</source>
        <translation>Damit werden alle doppelten Fotos in Ihrem Bilderordner oder in einem gewählten Unterordner davon gesucht.</translation>
    </message>
    <message>
        <source>Select a Photo Manager Library</source>
        <translation>Mediathek einer Fotoverwaltung auswählen</translation>
    </message>
    <message>
        <source>This option will scan all duplicate photos in the library folder you choose, such as Shotwell&apos;s or digiKam&apos;s.</source>
        <translation>Damit werden alle doppelten Fotos im gewählten Mediathekordner gesucht, etwa dem von Shotwell oder digiKam.</translation>
    </message>
</context>
<context>
    <name>classic::ui::ClassicWindow</name>
    <message>
        <source>Twinsweep Classic</source>
        <translation>Twinsweep Klassisch</translation>
    </message>
    <message>
        <source>Classic</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Photo Library</source>
        <translation>Fotomediathek</translation>
    </message>
    <message>
        <source>Show Results</source>
        <translation>Ergebnisse zeigen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>New Scan</source>
        <translation>Neue Suche</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Add or Drag Files and Folders</source>
        <translation>Dateien und Ordner hinzufügen oder hierher ziehen</translation>
    </message>
    <message>
        <source>Search paths</source>
        <translation>Pfade durchsuchen</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Keep Newest</source>
        <translation>Neueste behalten</translation>
    </message>
    <message>
        <source>Keep Oldest</source>
        <translation>Älteste behalten</translation>
    </message>
    <message>
        <source>Select Everything</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>No duplicates match</source>
        <translation>Keine passenden Duplikate</translation>
    </message>
    <message>
        <source>In this group:</source>
        <translation>In dieser Gruppe:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>1 item to scan</source>
        <translation>1 Objekt zu durchsuchen</translation>
    </message>
    <message>
        <source>%1 items to scan</source>
        <translation>%1 Objekte zu durchsuchen</translation>
    </message>
    <message>
        <source>Remove from the list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Add Files and Folders</source>
        <translation>Dateien und Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation>Suche läuft</translation>
    </message>
    <message>
        <source>Scan a Photo Library</source>
        <translation>Eine Fotomediathek durchsuchen</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Select Pictures Folder</source>
        <translation>Bilderordner auswählen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Are you sure, you want to select all duplicate items?</source>
        <translation>Möchten Sie wirklich alle doppelten Objekte auswählen?</translation>
    </message>
    <message>
        <source>This will include all duplicates files including original files in deletable list.</source>
        <translation>Damit kommen alle doppelten Dateien, auch die Originale, in die Liste der zu löschenden Dateien.</translation>
    </message>
    <message>
        <source>Do not show this message again</source>
        <translation>Diese Meldung nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Quick Look</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>Open with Default Application</source>
        <translation>Mit Standardanwendung öffnen</translation>
    </message>
    <message>
        <source>Set as Original</source>
        <translation>Als Original festlegen</translation>
    </message>
    <message>
        <source>Keep copies in folder…</source>
        <translation>Kopien in Ordner behalten …</translation>
    </message>
    <message>
        <source>Found here: %1</source>
        <translation>Hier gefunden: %1</translation>
    </message>
</context>
<context>
    <name>classic::ui::QuickLookWindow</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
</context>
<context>
    <name>classic::ui::StatusWindow</name>
    <message>
        <source>Scan status</source>
        <translation>Suchstatus</translation>
    </message>
    <message>
        <source>Items scanned</source>
        <translation>Durchsuchte Objekte</translation>
    </message>
    <message>
        <source>Duplicates found</source>
        <translation>Gefundene Duplikate</translation>
    </message>
    <message>
        <source>Space wasted</source>
        <translation>Verschwendeter Speicher</translation>
    </message>
    <message>
        <source>0 byte</source>
        <translation>0 Byte</translation>
    </message>
</context>
<context>
    <name>classic::ui::congoPanel</name>
    <message>
        <source>You have successfully removed %1 duplicate %2 and freedup %3.</source>
        <translation>Sie haben %1 doppelte %2 entfernt und %3 freigegeben.</translation>
    </message>
    <message>
        <source>item</source>
        <translation>Objekt</translation>
    </message>
    <message>
        <source>items</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Cleanup complete</source>
        <translation>Aufräumen abgeschlossen</translation>
    </message>
    <message>
        <source>Congratulations!</source>
        <translation>Glückwunsch!</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Scan Again</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No sharing service</source>
        <translation>Kein Dienst zum Teilen</translation>
    </message>
    <message>
        <source>I just cleared %1 %2 using Twinsweep for Linux. Check it out here: %3 #twinsweep #quillmere</source>
        <translation>Ich habe gerade %1 %2 mit Twinsweep für Linux entfernt. Hier ansehen: %3 #twinsweep #quillmere</translation>
    </message>
    <message>
        <source>duplicate</source>
        <translation>Duplikat</translation>
    </message>
    <message>
        <source>duplicates</source>
        <translation>Duplikate</translation>
    </message>
</context>
<context>
    <name>commandline</name>
    <message>
        <source>Finds duplicate files and folders and removes the extra copies.</source>
        <translation>Findet doppelte Dateien und Ordner und entfernt die überzähligen Kopien.</translation>
    </message>
    <message>
        <source>folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folders to add to the list of folders to scan.</source>
        <translation>Ordner, die der Liste der zu durchsuchenden Ordner hinzugefügt werden.</translation>
    </message>
    <message>
        <source>[folder...]</source>
        <translation>[Ordner ...]</translation>
    </message>
    <message>
        <source>twinsweep: not a folder, left out: %1
</source>
        <translation>twinsweep: kein Ordner, ausgelassen: %1
</translation>
    </message>
    <message>
        <source>twinsweep: unknown option, left out: %1
</source>
        <translation>twinsweep: unbekannte Option, ausgelassen: %1
</translation>
    </message>
</context>
<context>
    <name>mainView</name>
    <message>
        <source>Add Folders…</source>
        <translation>Ordner hinzufügen …</translation>
    </message>
    <message>
        <source>Scan Home Folder</source>
        <translation>Persönlichen Ordner durchsuchen</translation>
    </message>
    <message>
        <source>Scan everything in %1</source>
        <translation>Alles in %1 durchsuchen</translation>
    </message>
    <message>
        <source>Add folders for scannig</source>
        <translation>Ordner zum Durchsuchen hinzufügen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Calculating...</source>
        <translation>Wird berechnet …</translation>
    </message>
    <message>
        <source>Drop folders here, or add them with the buttons below.</source>
        <translation>Ziehen Sie Ordner hierher oder fügen Sie sie mit den Knöpfen unten hinzu.</translation>
    </message>
    <message>
        <source>Drop more folders here to add them.</source>
        <translation>Ziehen Sie weitere Ordner hierher, um sie hinzuzufügen.</translation>
    </message>
    <message>
        <source>1 item in this folder could not be read; its size is not counted.</source>
        <translation>1 Objekt in diesem Ordner war nicht lesbar; seine Größe ist nicht mitgezählt.</translation>
    </message>
    <message>
        <source>%1 items in this folder could not be read; their sizes are not counted.</source>
        <translation>%1 Objekte in diesem Ordner waren nicht lesbar; ihre Größen sind nicht mitgezählt.</translation>
    </message>
</context>
<context>
    <name>platform::ui::PreviewView</name>
    <message>
        <source>Symbolic link</source>
        <translation>Symbolischer Link</translation>
    </message>
    <message>
        <source> to </source>
        <translation> auf </translation>
    </message>
    <message>
        <source>Special file</source>
        <translation>Spezialdatei</translation>
    </message>
    <message>
        <source>The image cannot be decoded.</source>
        <translation>Das Bild kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>%1 · first 64 KB shown</source>
        <translation>%1 · die ersten 64 KB werden gezeigt</translation>
    </message>
    <message>
        <source>1 item</source>
        <translation>1 Objekt</translation>
    </message>
    <message>
        <source>%1 items</source>
        <translation>%1 Objekte</translation>
    </message>
    <message>
        <source> (first %1 shown)</source>
        <translation> (die ersten %1 werden gezeigt)</translation>
    </message>
    <message>
        <source>Calculating size…</source>
        <translation>Größe wird berechnet …</translation>
    </message>
    <message>
        <source>Created: %1</source>
        <translation>Erstellt: %1</translation>
    </message>
    <message>
        <source>Modified: %1</source>
        <translation>Geändert: %1</translation>
    </message>
    <message>
        <source>“%1” cannot be previewed</source>
        <translation>Für „%1“ gibt es keine Vorschau</translation>
    </message>
</context>
<context>
    <name>preferences::PreferenceWindow</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Include hidden files</source>
        <translation>Versteckte Dateien einbeziehen</translation>
    </message>
    <message>
        <source>Compare packages as a whole</source>
        <translation>Pakete als Ganzes vergleichen</translation>
    </message>
    <message>
        <source>Smallest file size</source>
        <translation>Kleinste Dateigröße</translation>
    </message>
    <message>
        <source>Files smaller than this are not compared.</source>
        <translation>Kleinere Dateien werden nicht verglichen.</translation>
    </message>
    <message>
        <source>Ignored file extensions</source>
        <translation>Ignorierte Dateiendungen</translation>
    </message>
    <message>
        <source>Ignored folders</source>
        <translation>Ignorierte Ordner</translation>
    </message>
    <message>
        <source>Add a folder to ignore</source>
        <translation>Einen zu ignorierenden Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Stop ignoring the selected folders</source>
        <translation>Die ausgewählten Ordner nicht mehr ignorieren</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Remove folder</source>
        <translation>Ordner entfernen</translation>
    </message>
    <message>
        <source>Drop folders on the list to add them.</source>
        <translation>Ziehen Sie Ordner auf die Liste, um sie hinzuzufügen.</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Hilfe und Kontakt</translation>
    </message>
    <message>
        <source>Choose folders to ignore</source>
        <translation>Zu ignorierende Ordner auswählen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Keep Newest and Keep Oldest go by</source>
        <translation>Datum für „Neueste/Älteste behalten“</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>Modification date</source>
        <translation>Änderungsdatum</translation>
    </message>
    <message>
        <source>Copies without a creation date are ordered by modification date</source>
        <translation>Kopien ohne Erstellungsdatum werden nach dem Änderungsdatum geordnet</translation>
    </message>
    <message>
        <source>Content cache</source>
        <translation>Inhaltszwischenspeicher</translation>
    </message>
    <message>
        <source>Keep a cache of file hashes to speed up later scans</source>
        <translation>Prüfsummen für schnellere spätere Suchen zwischenspeichern</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>Zwischenspeicher leeren</translation>
    </message>
    <message>
        <source>Delete the stored hashes; the next scan reads every file again</source>
        <translation>Die gespeicherten Prüfsummen löschen; die nächste Suche liest jede Datei erneut</translation>
    </message>
    <message>
        <source>The cache is cleared.</source>
        <translation>Der Zwischenspeicher ist geleert.</translation>
    </message>
    <message>
        <source>The cache could not be cleared: %1</source>
        <translation>Der Zwischenspeicher konnte nicht geleert werden: %1</translation>
    </message>
</context>
<context>
    <name>preferences::TokenField</name>
    <message>
        <source>Add extension</source>
        <translation>Endung hinzufügen</translation>
    </message>
    <message>
        <source>Ignored extensions</source>
        <translation>Ignorierte Endungen</translation>
    </message>
</context>
<context>
    <name>progressView</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>0 Byte</source>
        <translation>0 Byte</translation>
    </message>
    <message>
        <source>Files scanned</source>
        <translation>Durchsuchte Dateien</translation>
    </message>
    <message>
        <source>Duplicates found</source>
        <translation>Gefundene Duplikate</translation>
    </message>
    <message>
        <source>Duplicate size</source>
        <translation>Größe der Duplikate</translation>
    </message>
    <message>
        <source>Stop the scan and go back to the folder list</source>
        <translation>Suche anhalten und zur Ordnerliste zurückkehren</translation>
    </message>
</context>
<context>
    <name>removal::AllRemovedAlert</name>
    <message>
        <source>Twinsweep</source>
        <translation>Twinsweep</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Successfully removed all duplicates.</source>
        <translation>Alle Duplikate wurden entfernt.</translation>
    </message>
</context>
<context>
    <name>removal::ConfirmRemovalAlert</name>
    <message>
        <source>The file systems of the selected copies cannot share storage between files.</source>
        <translation>Die Dateisysteme der ausgewählten Kopien können keinen Speicher zwischen Dateien teilen.</translation>
    </message>
    <message>
        <source>Clones keep their own bytes, names and dates: there is nothing to undo.</source>
        <translation>Klone behalten ihre eigenen Bytes, Namen und Daten: Es gibt nichts rückgängig zu machen.</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>Ausgewählte entfernen</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Moving to the Trash and replacing with links can be undone with Edit ▸ Undo Last Removal; deleting permanently cannot.</source>
        <translation>In den Papierkorb Verschobenes und durch Verknüpfungen Ersetztes lässt sich mit Bearbeiten ▸ Letztes Entfernen widerrufen zurückholen; endgültig Gelöschtes nicht.</translation>
    </message>
</context>
<context>
    <name>removal::DeletingPanel</name>
    <message>
        <source>Are you sure you want replace selected %1 with clone?</source>
        <translation>Möchten Sie %1 wirklich durch Klone ersetzen?</translation>
    </message>
    <message>
        <source>If you choose Yes, %1 will share original file’s storage and keep their names, permissions and dates.</source>
        <translation>Bei „Ja“ teilen %1 den Speicher der Originaldatei und behalten Namen, Rechte und Daten.</translation>
    </message>
    <message>
        <source>item</source>
        <translation>das ausgewählte Objekt</translation>
    </message>
    <message>
        <source>items</source>
        <translation>die ausgewählten Objekte</translation>
    </message>
    <message>
        <source>Review Selected Duplicates</source>
        <translation>Ausgewählte Duplikate prüfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove Selected</source>
        <translation>Ausgewählte entfernen</translation>
    </message>
    <message>
        <source>Are you sure you want move selected %1 to trash?</source>
        <translation>Möchten Sie %1 wirklich in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>Are you sure you want permanent erase selected %1?</source>
        <translation>Möchten Sie %1 wirklich endgültig löschen?</translation>
    </message>
    <message>
        <source>Are you sure you want replace selected %1 with alias?</source>
        <translation>Möchten Sie %1 wirklich durch Aliasse ersetzen?</translation>
    </message>
    <message>
        <source>Are you sure you want replace selected %1 with symlink?</source>
        <translation>Möchten Sie %1 wirklich durch symbolische Links ersetzen?</translation>
    </message>
    <message>
        <source>Are you sure you want replace selected %1 with hardlink?</source>
        <translation>Möchten Sie %1 wirklich durch harte Links ersetzen?</translation>
    </message>
    <message>
        <source>If you choose Yes, %1 will resides in Trash.
</source>
        <translation>Bei „Ja“ nimmt der Papierkorb %1 auf.
</translation>
    </message>
    <message>
        <source>If you choose Yes, you can not recover %1.
</source>
        <translation>Bei „Ja“ können Sie %1 nicht wiederherstellen.
</translation>
    </message>
    <message>
        <source>If you choose Yes, %1 will replaced with original file’s alias.</source>
        <translation>Bei „Ja“ tritt ein Alias der Originaldatei an die Stelle: %1.</translation>
    </message>
    <message>
        <source>If you choose Yes, %1 will replaced with original file’s symbolic link.</source>
        <translation>Bei „Ja“ tritt ein symbolischer Link auf die Originaldatei an die Stelle: %1.</translation>
    </message>
    <message>
        <source>If you choose Yes, %1 will replaced with original file&apos;s hard link.</source>
        <translation>Bei „Ja“ tritt ein harter Link auf die Originaldatei an die Stelle: %1.</translation>
    </message>
    <message>
        <source>1 group would keep no copy on disk: every copy of it is selected.</source>
        <translation>Von 1 Gruppe bliebe keine Kopie auf dem Datenträger: alle ihre Kopien sind ausgewählt.</translation>
    </message>
    <message>
        <source>%1 groups would keep no copy on disk: all their copies are selected.</source>
        <translation>Von %1 Gruppen bliebe keine Kopie auf dem Datenträger: alle ihre Kopien sind ausgewählt.</translation>
    </message>
    <message>
        <source>1 copy is selected for removal. Take out any you want to keep.</source>
        <translation>1 Kopie ist zum Entfernen ausgewählt. Nehmen Sie heraus, was Sie behalten möchten.</translation>
    </message>
    <message>
        <source>%1 copies are selected for removal. Take out any you want to keep.</source>
        <translation>%1 Kopien sind zum Entfernen ausgewählt. Nehmen Sie heraus, was Sie behalten möchten.</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The removal was done, but it could not be recorded, so it cannot be undone: %1</source>
        <translation>Das Entfernen wurde ausgeführt, konnte aber nicht protokolliert werden und lässt sich daher nicht widerrufen: %1</translation>
    </message>
</context>
<context>
    <name>removal::RemovalProgressSheet</name>
    <message>
        <source>Removing Copies</source>
        <translation>Kopien werden entfernt</translation>
    </message>
    <message>
        <source>Removing the selected copies…</source>
        <translation>Die ausgewählten Kopien werden entfernt …</translation>
    </message>
    <message>
        <source>%1 of %2 copies done, %3 freed</source>
        <translation>%1 von %2 Kopien erledigt, %3 frei geworden</translation>
    </message>
    <message>
        <source>Stopping after the current copy…</source>
        <translation>Nach der aktuellen Kopie wird angehalten …</translation>
    </message>
</context>
<context>
    <name>removal::RemovalReport</name>
    <message>
        <source>1 copy already shares storage with the kept copy.</source>
        <translation>1 Kopie teilt bereits den Speicher der behaltenen Kopie.</translation>
    </message>
    <message>
        <source>%1 copies already share storage with the kept copies.</source>
        <translation>%1 Kopien teilen bereits den Speicher der behaltenen Kopien.</translation>
    </message>
    <message>
        <source>Removal Report</source>
        <translation>Bericht zum Entfernen</translation>
    </message>
    <message>
        <source>1 copy could not be removed. It stays in the results.</source>
        <translation>1 Kopie konnte nicht entfernt werden. Sie bleibt in den Ergebnissen.</translation>
    </message>
    <message>
        <source>%1 copies could not be removed. They stay in the results.</source>
        <translation>%1 Kopien konnten nicht entfernt werden. Sie bleiben in den Ergebnissen.</translation>
    </message>
    <message>
        <source>1 copy was kept on disk as the target of the links.</source>
        <translation>1 Kopie blieb als Ziel der Links erhalten.</translation>
    </message>
    <message>
        <source>%1 copies were kept on disk as the targets of the links.</source>
        <translation>%1 Kopien blieben als Ziele der Links erhalten.</translation>
    </message>
</context>
<context>
    <name>removal::RemovalSummarySheet</name>
    <message>
        <source>Removal Summary</source>
        <translation>Zusammenfassung des Entfernens</translation>
    </message>
    <message>
        <source>Left in place, with the reason:</source>
        <translation>An Ort und Stelle belassen, mit Grund:</translation>
    </message>
    <message>
        <source>Open Trash</source>
        <translation>Papierkorb öffnen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
</context>
<context>
    <name>removal::Remover</name>
    <message>
        <source>Replace with Clone</source>
        <translation>Durch Klon ersetzen</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Permanent Delete</source>
        <translation>Endgültig löschen</translation>
    </message>
    <message>
        <source>Replace with Alias</source>
        <translation>Durch Alias ersetzen</translation>
    </message>
    <message>
        <source>Replace with Symlink</source>
        <translation>Durch symbolischen Link ersetzen</translation>
    </message>
    <message>
        <source>Replace with Hardlink</source>
        <translation>Durch harten Link ersetzen</translation>
    </message>
    <message>
        <source>cannot be compared with the kept copy (%1: %2)</source>
        <translation>lässt sich nicht mit der behaltenen Kopie vergleichen (%1: %2)</translation>
    </message>
    <message>
        <source>holds a mount point (%1)</source>
        <translation>enthält einen Einhängepunkt (%1)</translation>
    </message>
    <message>
        <source>holds a socket, FIFO or device (%1), which is never deleted</source>
        <translation>enthält ein Socket, ein FIFO oder ein Gerät (%1), das nie gelöscht wird</translation>
    </message>
    <message>
        <source>changed since the scan (%1 was replaced during the comparison)</source>
        <translation>seit der Suche geändert (%1 wurde während des Vergleichs ersetzt)</translation>
    </message>
    <message>
        <source>changed since the scan (%1 was written during the comparison)</source>
        <translation>seit der Suche geändert (in %1 wurde während des Vergleichs geschrieben)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>changed since the scan (%1 appeared during the comparison)</source>
        <translation>seit der Suche geändert (%1 ist während des Vergleichs hinzugekommen)</translation>
    </message>
    <message>
        <source>changed since the scan (%1 changed during the comparison)</source>
        <translation>seit der Suche geändert (%1 hat sich während des Vergleichs geändert)</translation>
    </message>
    <message>
        <source>contents differ from the kept copy</source>
        <translation>der Inhalt weicht von der behaltenen Kopie ab</translation>
    </message>
    <message>
        <source>the same item as the kept copy, reached by another path</source>
        <translation>dasselbe Objekt wie die behaltene Kopie, über einen anderen Pfad erreicht</translation>
    </message>
    <message>
        <source>one copy lies inside the other</source>
        <translation>eine Kopie liegt in der anderen</translation>
    </message>
    <message>
        <source>cannot open the folder of %1: %2</source>
        <translation>der Ordner von %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>cannot read the folder of %1: %2</source>
        <translation>der Ordner von %1 ist nicht lesbar: %2</translation>
    </message>
    <message>
        <source>cannot examine %1: %2</source>
        <translation>%1 lässt sich nicht prüfen: %2</translation>
    </message>
    <message>
        <source>not the same kind of item as the kept copy</source>
        <translation>nicht dieselbe Art von Objekt wie die behaltene Kopie</translation>
    </message>
    <message>
        <source>cannot move the copy aside: %1</source>
        <translation>die Kopie lässt sich nicht beiseitelegen: %1</translation>
    </message>
    <message>
        <source>cannot open the copy: %1</source>
        <translation>die Kopie lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>; what remains is at %1</source>
        <translation>; der Rest liegt unter %1</translation>
    </message>
    <message>
        <source>cannot delete %1</source>
        <translation>%1 lässt sich nicht löschen</translation>
    </message>
    <message>
        <source>%1 gained an entry during the removal</source>
        <translation>in %1 ist während des Entfernens ein Eintrag hinzugekommen</translation>
    </message>
    <message>
        <source>only partly deleted (%1)</source>
        <translation>nur teilweise gelöscht (%1)</translation>
    </message>
    <message>
        <source>; what remains is back at %1</source>
        <translation>; der Rest liegt wieder unter %1</translation>
    </message>
    <message>
        <source>; a temporary item was left at %1: %2</source>
        <translation>; ein temporäres Objekt blieb unter %1 zurück: %2</translation>
    </message>
    <message>
        <source>cannot move to the trash: %1</source>
        <translation>lässt sich nicht in den Papierkorb verschieben: %1</translation>
    </message>
    <message>
        <source>cannot delete: %1</source>
        <translation>lässt sich nicht löschen: %1</translation>
    </message>
    <message>
        <source>cannot make the symbolic link: %1</source>
        <translation>die symbolische Verknüpfung lässt sich nicht anlegen: %1</translation>
    </message>
    <message>
        <source>cannot make the hard link: %1</source>
        <translation>die harte Verknüpfung lässt sich nicht anlegen: %1</translation>
    </message>
    <message>
        <source>cannot replace the copy: %1</source>
        <translation>die Kopie lässt sich nicht ersetzen: %1</translation>
    </message>
    <message>
        <source>cannot replace the copy: only partly deleted (%1)</source>
        <translation>die Kopie lässt sich nicht ersetzen: nur teilweise gelöscht (%1)</translation>
    </message>
    <message>
        <source>the folder holds no file to hard-link</source>
        <translation>der Ordner enthält keine Datei zum harten Verknüpfen</translation>
    </message>
    <message>
        <source>%1 of %2 files could not be hard-linked (%3)</source>
        <translation>%1 von %2 Dateien ließen sich nicht hart verknüpfen (%3)</translation>
    </message>
    <message>
        <source> already exists</source>
        <translation> existiert bereits</translation>
    </message>
    <message>
        <source>cannot write the alias: %1</source>
        <translation>der Alias lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>cannot remove the copy: %1</source>
        <translation>die Kopie lässt sich nicht entfernen: %1</translation>
    </message>
    <message>
        <source>no longer in the results</source>
        <translation>nicht mehr in den Ergebnissen</translation>
    </message>
    <message>
        <source>changed since the scan</source>
        <translation>seit der Suche geändert</translation>
    </message>
    <message>
        <source>the copy it would be linked to changed since the scan</source>
        <translation>die Kopie, mit der es verknüpft würde, hat sich seit der Suche geändert</translation>
    </message>
    <message>
        <source>the kept copy it is compared with changed since the scan</source>
        <translation>die behaltene Kopie, mit der es verglichen wird, hat sich seit der Suche geändert</translation>
    </message>
    <message>
        <source>not on the same file system</source>
        <translation>nicht auf demselben Dateisystem</translation>
    </message>
    <message>
        <source>already a hard link of the kept copy</source>
        <translation>bereits eine harte Verknüpfung der behaltenen Kopie</translation>
    </message>
    <message>
        <source>kept as the link target: every copy of its group was selected</source>
        <translation>als Ziel der Verknüpfungen behalten: jede Kopie seiner Gruppe war ausgewählt</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>its folder lists no entry of exactly this name</source>
        <translation>sein Ordner führt keinen Eintrag mit genau diesem Namen</translation>
    </message>
    <message>
        <source>Another removal is running. Try again when it has finished.</source>
        <translation>Ein anderes Entfernen läuft gerade. Versuchen Sie es erneut, wenn es beendet ist.</translation>
    </message>
    <message>
        <source>The removal did not start: %1.</source>
        <translation>Das Entfernen hat nicht begonnen: %1.</translation>
    </message>
</context>
<context>
    <name>removal::Undo</name>
    <message>
        <source>cannot read the kept copy: %1</source>
        <translation>die behaltene Kopie ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>cannot copy the kept copy&apos;s bytes: %1</source>
        <translation>die Bytes der behaltenen Kopie lassen sich nicht kopieren: %1</translation>
    </message>
    <message>
        <source>cannot write the copy: %1</source>
        <translation>die Kopie lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>the kept copy changed while it was copied</source>
        <translation>die behaltene Kopie hat sich beim Kopieren geändert</translation>
    </message>
    <message>
        <source>the folder holds too many items to restore</source>
        <translation>der Ordner enthält zu viele Objekte zum Wiederherstellen</translation>
    </message>
    <message>
        <source>the kept folder holds %1, which is not a file, folder or link</source>
        <translation>der behaltene Ordner enthält %1, das weder Datei noch Ordner noch Verknüpfung ist</translation>
    </message>
    <message>
        <source>where it went in the Trash was not recorded</source>
        <translation>wohin es im Papierkorb kam, wurde nicht festgehalten</translation>
    </message>
    <message>
        <source>it is no longer in the Trash</source>
        <translation>es ist nicht mehr im Papierkorb</translation>
    </message>
    <message>
        <source>the item in the Trash under its name is not the one moved there</source>
        <translation>das Objekt unter seinem Namen im Papierkorb ist nicht das dorthin verschobene</translation>
    </message>
    <message>
        <source>its folder %1 is gone; left in the Trash</source>
        <translation>sein Ordner %1 ist nicht mehr da; im Papierkorb belassen</translation>
    </message>
    <message>
        <source>another item now stands at its path; left in the Trash</source>
        <translation>an seinem Pfad steht jetzt ein anderes Objekt; im Papierkorb belassen</translation>
    </message>
    <message>
        <source>cannot move it back: %1; left in the Trash</source>
        <translation>lässt sich nicht zurücklegen: %1; im Papierkorb belassen</translation>
    </message>
    <message>
        <source>put back from the Trash</source>
        <translation>aus dem Papierkorb zurückgelegt</translation>
    </message>
    <message>
        <source> (its Trash record %1 could not be removed: %2)</source>
        <translation> (sein Papierkorbeintrag %1 ließ sich nicht entfernen: %2)</translation>
    </message>
    <message>
        <source>the kept copy was not recorded</source>
        <translation>die behaltene Kopie wurde nicht festgehalten</translation>
    </message>
    <message>
        <source>the kept copy %1 is gone</source>
        <translation>die behaltene Kopie %1 ist nicht mehr da</translation>
    </message>
    <message>
        <source>the kept folder held too many items to restore from</source>
        <translation>der behaltene Ordner enthielt zu viele Objekte, um daraus wiederherzustellen</translation>
    </message>
    <message>
        <source>the kept copy %1 changed since the removal</source>
        <translation>die behaltene Kopie %1 hat sich seit dem Entfernen geändert</translation>
    </message>
    <message>
        <source>nothing stands at its path any more</source>
        <translation>an seinem Pfad steht nichts mehr</translation>
    </message>
    <message>
        <source>it is no longer the symbolic link the removal made</source>
        <translation>es ist nicht mehr die symbolische Verknüpfung, die beim Entfernen angelegt wurde</translation>
    </message>
    <message>
        <source>it is no longer a hard link of the kept copy</source>
        <translation>es ist keine harte Verknüpfung der behaltenen Kopie mehr</translation>
    </message>
    <message>
        <source>cannot open its folder: %1</source>
        <translation>sein Ordner lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>cannot open the kept copy: %1</source>
        <translation>die behaltene Kopie lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>the kept copy changed as it was opened</source>
        <translation>die behaltene Kopie hat sich beim Öffnen geändert</translation>
    </message>
    <message>
        <source>cannot make the copy beside it: %1</source>
        <translation>die Kopie daneben lässt sich nicht anlegen: %1</translation>
    </message>
    <message>
        <source>it changed during the undo</source>
        <translation>es hat sich während des Widerrufens geändert</translation>
    </message>
    <message>
        <source>it changed during the undo; what stood there is now at %1</source>
        <translation>es hat sich während des Widerrufens geändert; was dort stand, liegt jetzt unter %1</translation>
    </message>
    <message>
        <source>cannot put the copy in place: %1</source>
        <translation>die Kopie lässt sich nicht an ihren Platz legen: %1</translation>
    </message>
    <message>
        <source>another item now stands at its path</source>
        <translation>an seinem Pfad steht jetzt ein anderes Objekt</translation>
    </message>
    <message>
        <source>its own copy again, from %1</source>
        <translation>wieder eine eigene Kopie, aus %1</translation>
    </message>
    <message>
        <source>; the alias %1 changed and was left</source>
        <translation>; der Alias %1 hat sich geändert und wurde belassen</translation>
    </message>
    <message>
        <source>the folder at its path is not the one the removal changed</source>
        <translation>der Ordner an seinem Pfad ist nicht der beim Entfernen geänderte</translation>
    </message>
    <message>
        <source>%1 files could not be restored (%2)</source>
        <translation>%1 Dateien ließen sich nicht wiederherstellen (%2)</translation>
    </message>
    <message>
        <source>no file in it is a hard link of the kept folder any more</source>
        <translation>keine Datei darin ist noch eine harte Verknüpfung des behaltenen Ordners</translation>
    </message>
    <message>
        <source>1 file given its own bytes again, from %1</source>
        <translation>1 Datei hat wieder eigene Bytes, aus %1</translation>
    </message>
    <message>
        <source>%1 files given their own bytes again, from %2</source>
        <translation>%1 Dateien haben wieder eigene Bytes, aus %2</translation>
    </message>
    <message>
        <source>deleted permanently: cannot be undone</source>
        <translation>endgültig gelöscht: lässt sich nicht widerrufen</translation>
    </message>
    <message>
        <source>Cannot undo now: %1.</source>
        <translation>Widerrufen ist jetzt nicht möglich: %1.</translation>
    </message>
    <message>
        <source>There is no removal to undo.</source>
        <translation>Es gibt kein Entfernen zum Widerrufen.</translation>
    </message>
    <message>
        <source>Cannot read the removal journal: %1.</source>
        <translation>Das Protokoll des Entfernens ist nicht lesbar: %1.</translation>
    </message>
</context>
<context>
    <name>results_file</name>
    <message>
        <source>1 copy is gone or has changed since the results were saved.</source>
        <translation>1 Kopie ist nicht mehr da oder hat sich seit dem Sichern der Ergebnisse geändert.</translation>
    </message>
    <message>
        <source>%1 copies are gone or have changed since the results were saved.</source>
        <translation>%1 Kopien sind nicht mehr da oder haben sich seit dem Sichern der Ergebnisse geändert.</translation>
    </message>
    <message>
        <source>1 group was left out: fewer than two of its copies are still in place.</source>
        <translation>1 Gruppe wurde ausgelassen: weniger als zwei ihrer Kopien sind noch vorhanden.</translation>
    </message>
    <message>
        <source>%1 groups were left out: fewer than two of their copies are still in place.</source>
        <translation>%1 Gruppen wurden ausgelassen: weniger als zwei ihrer Kopien sind noch vorhanden.</translation>
    </message>
    <message>
        <source>Open Results</source>
        <translation>Ergebnisse öffnen</translation>
    </message>
    <message>
        <source>“%1” is not a results file Twinsweep can open.</source>
        <translation>„%1“ ist keine Ergebnisdatei, die Twinsweep öffnen kann.</translation>
    </message>
    <message>
        <source>None of the duplicates in “%1” are still in place.</source>
        <translation>Keines der Duplikate in „%1“ ist noch vorhanden.</translation>
    </message>
    <message>
        <source>Some saved duplicates were left out.</source>
        <translation>Einige gesicherte Duplikate wurden ausgelassen.</translation>
    </message>
    <message>
        <source>Export Results</source>
        <translation>Ergebnisse exportieren</translation>
    </message>
    <message>
        <source>JSON results (*.json)</source>
        <translation>JSON-Ergebnisse (*.json)</translation>
    </message>
    <message>
        <source>Comma-separated values (*.csv)</source>
        <translation>Kommagetrennte Werte (*.csv)</translation>
    </message>
    <message>
        <source>The results could not be written.</source>
        <translation>Die Ergebnisse konnten nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>review::ResultsNotes</name>
    <message>
        <source>Keeping one copy of each frees %1</source>
        <translation>Je eine Kopie zu behalten gibt %1 frei</translation>
    </message>
    <message>
        <source>files under %1</source>
        <translation>Dateien unter %1</translation>
    </message>
    <message>
        <source>1 ignored kind (%2)</source>
        <translation>1 ignorierte Art (%2)</translation>
    </message>
    <message>
        <source>%1 ignored kinds (%2)</source>
        <translation>%1 ignorierte Arten (%2)</translation>
    </message>
    <message>
        <source>hidden items</source>
        <translation>versteckte Objekte</translation>
    </message>
    <message>
        <source>subfolders</source>
        <translation>Unterordner</translation>
    </message>
    <message>
        <source>1 ignored folder</source>
        <translation>1 ignorierter Ordner</translation>
    </message>
    <message>
        <source>%1 ignored folders</source>
        <translation>%1 ignorierte Ordner</translation>
    </message>
    <message>
        <source>Not scanned: %1.</source>
        <translation>Nicht durchsucht: %1.</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Einstellungen …</translation>
    </message>
</context>
<context>
    <name>review::StatusText</name>
    <message>
        <source>click on Remove for review.</source>
        <translation>zum Prüfen auf „Entfernen“ klicken.</translation>
    </message>
    <message>
        <source>Select duplicates for removal.</source>
        <translation>Wählen Sie Duplikate zum Entfernen aus.</translation>
    </message>
    <message>
        <source>Select folders to scan.</source>
        <translation>Wählen Sie die zu durchsuchenden Ordner.</translation>
    </message>
    <message>
        <source>No duplicates found.</source>
        <translation>Keine Duplikate gefunden.</translation>
    </message>
    <message>
        <source>%1 of %2 duplicates selected 
 %3</source>
        <translation>%1 von %2 Duplikaten ausgewählt 
 %3</translation>
    </message>
    <message>
        <source>%1 Duplicates. Total: %2 
 %3</source>
        <translation>%1 Duplikate. Insgesamt: %2 
 %3</translation>
    </message>
</context>
<context>
    <name>review::duplicateListRow</name>
    <message>
        <source>size match</source>
        <translation>gleiche Größe</translation>
    </message>
    <message>
        <source>Matched by size only: their contents are compared before anything is removed.</source>
        <translation>Nur nach Größe gleich: Die Inhalte werden verglichen, bevor etwas entfernt wird.</translation>
    </message>
</context>
<context>
    <name>review::resultView</name>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Gesamtgröße</translation>
    </message>
    <message>
        <source>Number of Copies</source>
        <translation>Anzahl der Kopien</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Selected Copies</source>
        <translation>Ausgewählte Kopien</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Absteigend</translation>
    </message>
    <message>
        <source>No duplicates match the chosen kind or search.</source>
        <translation>Keine Duplikate passen zur gewählten Art oder Suche.</translation>
    </message>
    <message>
        <source>Search paths</source>
        <translation>Pfade durchsuchen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Duplicate groups</source>
        <translation>Gruppen von Duplikaten</translation>
    </message>
    <message>
        <source>Auto Select</source>
        <translation>Auto-Auswahl</translation>
    </message>
    <message>
        <source>Select every copy but one in each shown group</source>
        <translation>In jeder gezeigten Gruppe alle Kopien bis auf eine auswählen</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>All copies</source>
        <translation>Alle Kopien</translation>
    </message>
    <message>
        <source>Select or deselect every copy of this group</source>
        <translation>Alle Kopien dieser Gruppe aus- oder abwählen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Keep Newest</source>
        <translation>Neueste behalten</translation>
    </message>
    <message>
        <source>Keep Oldest</source>
        <translation>Älteste behalten</translation>
    </message>
    <message>
        <source>Deselect every copy of this group</source>
        <translation>Keine Kopie dieser Gruppe auswählen</translation>
    </message>
    <message>
        <source>Select all copies but the newest</source>
        <translation>Alle Kopien außer der neuesten auswählen</translation>
    </message>
    <message>
        <source>Select all copies but the oldest</source>
        <translation>Alle Kopien außer der ältesten auswählen</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Kopien</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open with the default application</source>
        <translation>Mit der Standardanwendung öffnen</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager zeigen</translation>
    </message>
    <message>
        <source>%1 items, %2</source>
        <translation>%1 Objekte, %2</translation>
    </message>
    <message>
        <source>Keep This Copy</source>
        <translation>Diese Kopie behalten</translation>
    </message>
    <message>
        <source>Select for Removal</source>
        <translation>Zum Entfernen auswählen</translation>
    </message>
    <message>
        <source>keep Newest</source>
        <translation>Neueste behalten</translation>
    </message>
    <message>
        <source>keep Oldest</source>
        <translation>Älteste behalten</translation>
    </message>
</context>
<context>
    <name>review::sameListRow</name>
    <message>
        <source>shares storage with the kept copy</source>
        <translation>teilt den Speicher mit der behaltenen Kopie</translation>
    </message>
</context>
<context>
    <name>rowFolderList</name>
    <message>
        <source>Remove from the list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
</context>
</TS>
