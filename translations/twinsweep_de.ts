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
        <source>Alert</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Successfully removed all duplicates.</source>
        <translation>Alle Duplikate wurden entfernt.</translation>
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
        <source>Select iPhoto Library</source>
        <translation>iPhoto-Mediathek auswählen</translation>
    </message>
    <message>
        <source>This option will scan all duplicates photos from iPhoto Library.</source>
        <translation>Damit werden alle doppelten Fotos der iPhoto-Mediathek gesucht.</translation>
    </message>
    <message>
        <source>Select any New Photo Library</source>
        <translation>Eine andere Fotomediathek auswählen</translation>
    </message>
    <message>
        <source>This option will scan all duplicates photos from selected Library.</source>
        <translation>Damit werden alle doppelten Fotos der ausgewählten Mediathek gesucht.</translation>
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
        <source>Twinsweep</source>
        <translation>Twinsweep</translation>
    </message>
    <message>
        <source>Successfully removed all duplicates.</source>
        <translation>Alle Duplikate wurden entfernt.</translation>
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
    <name>rowFolderList</name>
    <message>
        <source>Remove from the list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
</context>
</TS>
