// The five-language text table of the named values, one row per code in ascending order;
// columns English, German, French, Spanish, Italian. An empty cell shows the English text.
// Non-ASCII characters are ISO 8859-1 bytes written as octal escapes (three digits,
// so an escape never runs into the letter after it), so that no editor or re-encoding
// changes them. The texts use only the degree sign, the acute accent, sharp s
// and the small a grave, a umlaut, e grave, e acute, n tilde, o acute, u grave and u umlaut,
// the letters the display is known to show; other accented letters are written plainly
// ("oe" for o umlaut, "etre"), as the older translations already do.
//
// Rows that read the same in every language and so have only their English text: the empty
// texts 2 and 1100; the symbol 200 "V"; the chamber-insert sizes 304, 306, 307, 309, 310;
// "DHCP" 600; the baud rates 602-609; the data and stop bit counts 700-703; the units
// 800-803; the language names 900-904, each in its own language; "Ethernet?" 3001 and
// "USB?" 3002; the version labels 3304 and 3305.
//
// Console texts keep to the 20 characters of a display line; the first line of an error text
// also leaves room for the error label that goes before it. The report column headings keep
// the columns of the English ones, since the numbers are printed under them.
#include "namedvalues.h"

namespace NNamedValues
{
char const* const a_szString[ciValueCount][ciLanguageCount] = {
    // Group 0: 0-2
    /* 0 */ {"No", "Nein", "Non", "No", "No"},
    /* 1 */ {"Yes", "Ja", "Oui", "Si", "Si"},
    /* 2 */ {"", "", "", "", ""},
    // Group 1: 100-116
    /* 100 */ {"Temperature", "Temperatur", "Temp\351rature", "Temperatura", "Temperatura"},
    /* 101 */ {"Pressure", "Druck", "Pression", "Presi\363n", "Pressione"},
    /* 102 */ {"Volume", "Volumen", "Volume", "Volumen", "Volume"},
    /* 103 */ {"Density", "Dichte", "Densit\351", "Densidad", "Densit\340"},
    /* 104 */
    {"Specific Gravity", "Spez. Gewicht", "Densit\351 relative", "Densidad relativa",
     "Peso specifico"},
    /* 105 */ {"Temperature:", "Temperatur:", "Temp\351rature:", "Temperatura:", "Temperatura:"},
    /* 106 */ {"Pressure:", "Druck:", "Pression:", "Presi\363n:", "Pressione:"},
    /* 107 */ {"Volume:", "Volumen:", "Volume:", "Volumen:", "Volume:"},
    /* 108 */ {"Density:", "Dichte:", "Densit\351:", "Densidad:", "Densit\340:"},
    /* 109 */ {"Volume", "Volumen", "Volume", "Volumen", "Volume"},
    /* 110 */ {"Temperature", "Temperatur", "Temp\351rature", "Temperatura", "Temperatura"},
    /* 111 */ {"Pressure", "Druck", "Pression", "Presi\363n", "Pressione"},
    /* 112 */
    {"Copy to USB Stick", "Kopie auf USB-Stick", "Copie sur cl\351 USB", "Copiar a memoria USB",
     "Copia su chiave USB"},
    /* 113 */
    {"Load from USB Stick", "Von USB-Stick laden", "Charger de cl\351 USB", "Cargar de mem. USB",
     "Carica da chiave USB"},
    /* 114 */
    {"Reset Pressure Cal.", "Reset Druck-Kalibr.", "", "Restab. Cal de Pres.", "Imposta Pr. Cal."},
    /* 115 */
    {"Reset Pressure Cal.?", "Reset Druck-Kalibr.?", "", "Restab. Cal de Pres?",
     "Imposta Pr. Cal.?"},
    /* 116 */
    {"Pressure calibration\nreset to nominal", "Druck-Kalibration\nReset auf nominal", "",
     "Cal de presi\363n\nrestab nominal", "Press. Calibr.\nVal. nominale"},
    // Group 2: 200-211
    /* 200 */ {"V", "", "", "", ""},
    /* 201 */ {"Dn", "Di", "", "", "'"},
    /* 202 */ {"SG", "", "", "", "'"},
    /* 203 */ {"Dv", "Ab", "", "", "'"},
    /* 204 */ {"Cell", "Zell", "", "Celd", ""},
    /* 205 */ {"Exp", "", "", "", "Esp"},
    /* 206 */ {"Avg Den", "Mit.Di", "Moy Den", "Med Den", "Med Den"},
    /* 207 */ {"Avg SG", "Mit.SG", "Moy SG", "Med SG", "Med SG"},
    /* 208 */ {"Avg Vol", "Mit.Vol", "Moy Vol", "Med Vol", "Med Vol"},
    /* 209 */ {"Cell Vol", "Zell Vol", "Vol Cel", "Vol Celd", "Vol Cel"},
    /* 210 */ {"Exp Vol", "Exp Vol", "Vol Exp", "Vol Exp", "Vol Esp"},
    /* 211 */ {"Std Dev", "Std Abw", "Ec.Type", "Desv Es", "Dev Std"},
    // Group 3: 300-315
    /* 300 */
    {"Which chamber?", "Welche Kammer?", "Quelle chambre?", "Cual camara?", "Quale camera?"},
    /* 301 */
    {"Zero Type?", "Nullungsart?", "Type de z\351ro?", "Tipo de cero?", "Tipo azzeramento?"},
    /* 302 */
    {"Calibration Type?", "Kalibrierart?", "Type d'\351talonnage?", "Tipo de calibraci\363n?",
     "Tipo calibrazione?"},
    /* 303 */ {"None", "Keine", "Aucun", "Ninguno", "Nessuno"},
    /* 304 */ {"0.1 cm3", "", "", "", ""},
    /* 305 */ {"None", "Keine", "Aucun", "Ninguno", "Nessuno"},
    /* 306 */ {"3.5 cm3", "", "", "", ""},
    /* 307 */ {"1.0 cm3", "", "", "", ""},
    /* 308 */ {"None", "Keine", "Aucun", "Ninguno", "Nessuno"},
    /* 309 */ {"35 cm3", "", "", "", ""},
    /* 310 */ {"10 cm3", "", "", "", ""},
    /* 311 */ {"None", "Keine", "Aucun", "Ninguno", "Nessuno"},
    /* 312 */ {"Large", "Gro\337", "Grand", "Grande", "Grande"},
    /* 313 */ {"Small", "Klein", "Petit", "Peque\361o", "Piccolo"},
    /* 314 */ {"Cell volume", "Zellvolumen", "Volume cellule", "Volumen celda", "Volume cella"},
    /* 315 */
    {"Expansion volume", "Expansionsvolumen", "Volume expansion", "Volumen expansi\363n",
     "Volume espansione"},
    // Group 4: 400-401
    /* 400 */ {"Equilibrate", "Gleichgewicht", "Equilibre", "Equilibrio", "Equilibrio"},
    /* 401 */
    {"Fixed interval", "Festes Intervall", "Intervalle fixe", "Intervalo fijo", "Intervallo fisso"},
    // Group 5: 500-501
    /* 500 */
    {"Single Column", "Einzelspalte", "Colonne unique", "Columna simple", "Colonna singola"},
    /* 501 */ {"Spreadsheet ", "Tabelle ", "Tableur ", "Hoja calculo ", "Foglio calcolo "},
    // Group 6: 600-609
    /* 600 */ {"DHCP", "", "", "", ""},
    /* 601 */ {"Specify", "Festlegen", "Sp\351cifier", "Especificar", "Specificare"},
    /* 602 */ {"110", "", "", "", ""},
    /* 603 */ {"150", "", "", "", ""},
    /* 604 */ {"300", "", "", "", ""},
    /* 605 */ {"600", "", "", "", ""},
    /* 606 */ {"1200", "", "", "", ""},
    /* 607 */ {"4800", "", "", "", ""},
    /* 608 */ {"9600", "", "", "", ""},
    /* 609 */ {"19200", "", "", "", ""},
    // Group 7: 700-708
    /* 700 */ {"7", "", "", "", ""},
    /* 701 */ {"8", "", "", "", ""},
    /* 702 */ {"1", "", "", "", ""},
    /* 703 */ {"2", "", "", "", ""},
    /* 704 */ {"None", "Keine", "Aucune", "Ninguna", "Nessuna"},
    /* 705 */ {"Odd", "Ungerade", "Impaire", "Impar", "Dispari"},
    /* 706 */ {"Even", "Gerade", "Paire", "Par", "Pari"},
    /* 707 */ {"Disabled", "Aus", "D\351sactiv\351", "Desactivado", "Disattivato"},
    /* 708 */ {"Enabled", "Ein", "Activ\351", "Activado", "Attivato"},
    // Group 8: 800-803
    /* 800 */ {"psig", "", "", "", ""},
    /* 801 */ {"kPag", "", "", "", ""},
    /* 802 */ {"cm", "", "", "", ""},
    /* 803 */ {"in.", "", "", "", ""},
    // Group 9: 900-904
    /* 900 */ {"English", "", "", "", ""},
    /* 901 */ {"Deutsch", "", "", "", ""},
    /* 902 */ {"Francais", "", "", "", ""},
    /* 903 */ {"Espa\361ol", "", "", "", ""},
    /* 904 */ {"Italiano", "", "", "", ""},
    // Group 10: 1000-1001
    /* 1000 */ {"Reload", "Neu laden", "Recharger", "Recargar", "Ricarica"},
    /* 1001 */ {"Manual", "Manuell", "Manuel", "Manual", "Manuale"},
    // Group 11: 1100-1105
    /* 1100 */ {"", "", "", "", ""},
    /* 1101 */ {"Anls", "Mess", "Anls", "Anls", "Anal"},
    /* 1102 */ {"Cal1", "Kal1", "Cal1", "Cal1", "Cal1"},
    /* 1103 */ {"Cal2", "Kal2", "Cal2", "Cal2", "Cal2"},
    /* 1104 */ {"Zero", "Null", "Z\351ro", "Cero", "Azz"},
    /* 1105 */ {"Rpt", "Ber", "Rap", "Inf", "Rap"},
    // Group 12: 1200-1205
    /* 1200 */ {"Analyze", "Messen", "Analyser", "Analizar", "Analizza"},
    /* 1201 */
    {"Calibrate Temp.", "Temp. kalibrieren", "Etalonner temp.", "Calibrar temp.", "Calibra temp."},
    /* 1202 */
    {"Calibrate Pressure", "Druck kalibrieren", "Etalonner pression", "Calibrar presi\363n",
     "Calibra pressione"},
    /* 1203 */
    {"Calibrate Volume", "Volumen kalibrieren", "Etalonner volume", "Calibrar volumen",
     "Calibra volume"},
    /* 1204 */
    {"Zero Volume", "Volumen-Nullung", "Z\351ro volume", "Cero volumen", "Azzera volume"},
    /* 1205 */
    {"Zero Pressure", "Druck-Nullung", "Z\351ro pression", "Cero presi\363n", "Azzera pressione"},
    // Group 13: 1300-1304
    /* 1300 */
    {"Initialization", "Initialisierung", "Initialisation", "Inicializaci\363n",
     "Inizializzazione"},
    /* 1301 */ {"Purg", "Sp\374l", "Purg", "Purg", "Spur"},
    /* 1302 */ {"Cycl", "Zykl", "Cycl", "Cicl", "Cicl"},
    /* 1303 */ {"Term", "Ende", "Fin", "Fin", "Fine"},
    /* 1304 */ {"Zero", "Null", "Z\351ro", "Cero", "Azz"},
    // Group 14: 1400-1405
    /* 1400 */ {"fill", "f\374ll", "remp", "llen", "riem"},
    /* 1401 */ {"wait", "wart", "att", "esp", "att"},
    /* 1402 */ {"equil", "ausgl", "\351quil", "equil", "equil"},
    /* 1403 */ {"equil", "ausgl", "\351quil", "equil", "equil"},
    /* 1404 */ {"equil", "ausgl", "\351quil", "equil", "equil"},
    /* 1405 */ {"Reports", "Berichte", "Rapports", "Informes", "Rapporti"},
    // Group 15: 1500-1505
    /* 1500 */
    {"Set-up Type?", "Einstellungen?", "Type de config.?", "Tipo de config.?", "Tipo di config.?"},
    /* 1501 */
    {"Analysis Parameters", "Messparameter", "Param\350tres analyse", "Parametros analisis",
     "Parametri analisi"},
    /* 1502 */
    {"Report Options", "Berichtsoptionen", "Options rapport", "Opciones informe",
     "Opzioni rapporto"},
    /* 1503 */
    {"Calibration Data", "Kalibrierdaten", "Donn\351es \351talonnage", "Datos calibraci\363n",
     "Dati calibrazione"},
    /* 1504 */
    {"Communications", "Kommunikation", "Communications", "Comunicaciones", "Comunicazioni"},
    /* 1505 */ {"Unit Types", "Einheiten", "Unit\351s", "Unidades", "Unit\340"},
    // Group 16: 1600-1613
    /* 1600 */
    {"Analysis Method?", "Messmethode?", "M\351thode d'analyse?", "M\351todo de analisis?",
     "Metodo di analisi?"},
    /* 1601 */
    {"Cell Wall Density:", "Zellwanddichte:", "Densit\351 paroi:", "Densidad pared:",
     "Densit\340 parete:"},
    /* 1602 */
    {"Sample volume?", "Probenvolumen?", "Volume \351chant.?", "Volumen muestra?",
     "Volume campione?"},
    /* 1603 */ {"Shape type?", "Probenform?", "Type de forme?", "Tipo de forma?", "Tipo di forma?"},
    /* 1604 */
    {"Measure cell by?", "Zellmessung nach?", "Mesure cellule par?", "Medir celda por?",
     "Misura cella con?"},
    /* 1605 */
    {"Number of Purges:", "Anzahl Sp\374lungen:", "Nombre de purges:", "Numero de purgas:",
     "Numero di spurghi:"},
    /* 1606 */
    {"Purge Fill Pressure:", "Sp\374l-F\374lldruck:", "Pression de purge:", "Presi\363n de purga:",
     "Pressione spurgo:"},
    /* 1607 */
    {"Number of Cycles:", "Anzahl Zyklen:", "Nombre de cycles:", "Numero de ciclos:",
     "Numero di cicli:"},
    /* 1608 */
    {"Cycle Fill Pressure:", "Zyklus-F\374lldruck:", "Pression de cycle:", "Presi\363n de ciclo:",
     "Pressione ciclo:"},
    /* 1609 */
    {"P1, P2 end by?", "P1, P2 Ende nach?", "Fin P1, P2 par?", "Fin P1, P2 por?",
     "Fine P1, P2 con?"},
    /* 1610 */
    {"Equilibration Rate:", "Ausgleichsrate:", "Taux d'\351quilibre:", "Tasa de equilibrio:",
     "Tasso equilibrio:"},
    /* 1611 */
    {"Interval time:", "Intervallzeit:", "Dur\351e intervalle:", "Tiempo intervalo:",
     "Tempo intervallo:"},
    /* 1612 */
    {"Use Run Precision?", "Messpr\344zision?", "Utiliser pr\351cision?", "Usar precisi\363n?",
     "Usa precisione?"},
    /* 1613 */
    {"Percent Full-Scale:", "Prozent Endwert:", "% pleine \351chelle:", "% de escala total:",
     "% fondo scala:"},
    // Group 17: 1700-1709
    /* 1700 */
    {"Anls Display Mode?", "Messanzeige?", "Mode affichage?", "Modo de pantalla?",
     "Modo visualizz.?"},
    /* 1701 */
    {"Request Sample ID?", "Proben-ID abfragen?", "Demander ID \351chant?", "Pedir ID muestra?",
     "Chiedi ID campione?"},
    /* 1702 */
    {"Request Description?", "Beschreibung abfr.?", "Demander descript.?", "Pedir descripci\363n?",
     "Chiedi descrizione?"},
    /* 1703 */
    {"Print Report?", "Bericht drucken?", "Imprimer rapport?", "Imprimir informe?",
     "Stampa rapporto?"},
    /* 1704 */
    {"Transmit Report?", "Bericht senden?", "Transmettre rapport?", "Transmitir informe?",
     "Trasmetti rapporto?"},
    /* 1705 */
    {"E-mail Report?", "Bericht per E-Mail?", "Rapport par e-mail?", "Informe por e-mail?",
     "Rapporto via e-mail?"},
    /* 1706 */ {"Printer?", "Drucker?", "Imprimante?", "Impresora?", "Stampante?"},
    /* 1707 */
    {"Transmission Format?", "Sendeformat?", "Format transmission?", "Formato transmisi\363n?",
     "Formato trasmiss.?"},
    /* 1708 */
    {"Request Insert?", "Einsatz abfragen?", "Demander insert?", "Pedir inserto?",
     "Chiedi inserto?"},
    /* 1709 */
    {"Request Cup Mass?", "Bechermasse abfr.?", "Dem. masse coupelle?", "Pedir masa de copa?",
     "Chiedi massa coppa?"},
    // Group 18: 1800-1802
    /* 1800 */
    {"Chamber Insert?", "Kammereinsatz?", "Insert chambre?", "Inserto camara?", "Inserto camera?"},
    /* 1801 */
    {"Cell Volume:", "Zellvolumen:", "Volume cellule:", "Volumen celda:", "Volume cella:"},
    /* 1802 */
    {"Expansion Volume:", "Expansionsvolumen:", "Volume expansion:", "Volumen expansi\363n:",
     "Volume espansione:"},
    // Group 19: 1900-1912
    /* 1900 */ {"IP Address?", "IP-Adresse?", "Adresse IP?", "Direcci\363n IP?", "Indirizzo IP?"},
    /* 1901 */ {"IP Address:", "IP-Adresse:", "Adresse IP:", "Direcci\363n IP:", "Indirizzo IP:"},
    /* 1902 */
    {"Subnet Mask:", "Subnetzmaske:", "Masque r\351seau:", "Mascara subred:", "Maschera subnet:"},
    /* 1903 */ {"Gateway:", "Gateway:", "Passerelle:", "Puerta enlace:", "Gateway:"},
    /* 1904 */
    {"Requesting address", "Adresse anfordern", "Demande d'adresse", "Pidiendo direcci\363n",
     "Richiesta indirizzo"},
    /* 1905 */
    {"Assigned Address:", "Zugew. Adresse:", "Adresse attribu\351e:", "Direcci\363n asignada:",
     "Indirizzo assegnato:"},
    /* 1906 */
    {"E-mail Address:", "E-Mail-Adresse:", "Adresse e-mail:", "Direcci\363n e-mail:",
     "Indirizzo e-mail:"},
    /* 1907 */
    {"E-mail Server:", "E-Mail-Server:", "Serveur e-mail:", "Servidor e-mail:", "Server e-mail:"},
    /* 1908 */
    {"Baud Rate?", "Baudrate?", "D\351bit en bauds?", "Velocidad baudios?", "Velocit\340 baud?"},
    /* 1909 */
    {"Data Bits?", "Datenbits?", "Bits de donn\351es?", "Bits de datos?", "Bit di dati?"},
    /* 1910 */ {"Stop Bits?", "Stoppbits?", "Bits de stop?", "Bits de parada?", "Bit di stop?"},
    /* 1911 */ {"Parity?", "Parit\344t?", "Parit\351?", "Paridad?", "Parit\340?"},
    /* 1912 */
    {"Xon/Xoff Protocol?", "Xon/Xoff-Protokoll?", "Protocole Xon/Xoff?", "Protocolo Xon/Xoff?",
     "Protocollo Xon/Xoff?"},
    // Group 20: 2000-2004
    /* 2000 */
    {"Pressure Units?", "Druckeinheit?", "Unit\351 de pression?", "Unidad de presi\363n?",
     "Unit\340 di pressione?"},
    /* 2001 */
    {"Sample size units?", "L\344ngeneinheit?", "Unit\351 dimensions?", "Unidad de tama\361o?",
     "Unit\340 dimensioni?"},
    /* 2002 */ {"Language?", "Sprache?", "Langue?", "Idioma?", "Lingua?"},
    /* 2003 */
    {"Date (DD/MM/YY):", "Datum (TT/MM/JJ):", "Date (JJ/MM/AA):", "Fecha:", "Data (GG/MM/AA):"},
    /* 2004 */
    {"Time (HH:MM:SS):", "Uhrzeit (HH:MM:SS):", "Heure (HH:MM:SS):", "Hora:", "Ora (HH:MM:SS):"},
    // Group 21: 2100-2108
    /* 2100 */
    {"Quality Test?", "Qualit\344tstest?", "Test qualit\351?", "Prueba de calidad?",
     "Test qualit\340?"},
    /* 2101 */
    {"Analysis Test", "Analysentest", "Test analyse", "Prueba de analisis", "Test analisi"},
    /* 2102 */
    {"Interconnect Test", "Verbindungstest", "Test interconnexion", "Prueba interconexi\363n",
     "Test interconnes."},
    /* 2103 */ {"CPU Test", "CPU-Test", "Test CPU", "Prueba CPU", "Test CPU"},
    /* 2104 */
    {"Gas Flow Rate Test", "Gasdurchflusstest", "Test d\351bit de gaz", "Prueba flujo de gas",
     "Test flusso gas"},
    /* 2105 */
    {"Leak Check", "Dichtheitspr\374fung", "Test d'\351tanch\351it\351", "Prueba de fugas",
     "Prova di tenuta"},
    /* 2106 */
    {"Volume Check", "Volumenpr\374fung", "V\351rif. volume", "Prueba de volumen",
     "Verifica volume"},
    /* 2107 */
    {"Summary Report", "Zusammenfassung", "Rapport r\351sum\351", "Informe resumen",
     "Rapporto riepilogo"},
    /* 2108 */
    {"Volume Check Data", "Volumenpr\374fdaten", "Donn\351es v\351rif. vol.",
     "Datos prueba volumen", "Dati verifica vol."},
    // Group 22: 2200-2208
    /* 2200 */ {"Status LED?", "Status-LED?", "LED d'\351tat?", "LED de estado?", "LED di stato?"},
    /* 2201 */
    {"Power LED?", "Netz-LED?", "LED alimentation?", "LED de encendido?", "LED alimentazione?"},
    /* 2202 */ {"Both LEDs?", "Beide LEDs?", "Les deux LED?", "Ambos LED?", "Entrambi i LED?"},
    /* 2203 */
    {"Temper. Sensor Value", "Temp.-Sensorwert", "Valeur capteur temp.", "Valor sensor temp.",
     "Valore sensore temp."},
    /* 2204 */
    {"Transducer Value", "Druckaufnehmerwert", "Valeur capteur", "Valor transductor",
     "Valore trasduttore"},
    /* 2205 */
    {"Fill Valve?", "F\374llventil?", "Vanne remplissage?", "Valvula de llenado?",
     "Valvola riempim.?"},
    /* 2206 */
    {"Expansion Valve?", "Expansionsventil?", "Vanne d'expansion?", "Valvula expansi\363n?",
     "Valvola espansione?"},
    /* 2207 */
    {"Vent Valve?", "Entl\374ftungsventil?", "Vanne mise \340 l'air?", "Valvula de venteo?",
     "Valvola sfiato?"},
    /* 2208 */
    {"Bypass Valve?", "Bypassventil?", "Vanne bypass?", "Valvula bypass?", "Valvola bypass?"},
    // Group 23: 2300-2302
    /* 2300 */ {"Next", "Weiter", "Suivant", "Sigue", "Avanti"},
    /* 2301 */ {"On/Off", "Ein/Aus", "Mar/Arr", "Enc/Apa", "On/Off"},
    /* 2302 */ {"Blink", "Blinken", "Clignot.", "Parpadeo", "Lampeggio"},
    // Group 24: 2400-2401
    /* 2400 */ {"On", "Ein", "Allum\351", "Encend.", "Acceso"},
    /* 2401 */ {"Off", "Aus", "Eteint", "Apagado", "Spento"},
    // Group 25: 2500-2501
    /* 2500 */ {"Blink", "Blinken", "Clignot.", "Parpadeo", "Lampeggio"},
    /* 2501 */ {"Stop Blink", "Blinken aus", "Stop clignot.", "Parar parpadeo", "Stop lampeggio"},
    // Group 26: 2600-2602
    /* 2600 */ {"Next", "Weiter", "Suivant", "Sigue", "Avanti"},
    /* 2601 */ {"Open/Close", "Auf/Zu", "Ouv./Ferm.", "Abrir/Cerrar", "Apri/Chiudi"},
    /* 2602 */ {"Cycle", "Zyklus", "Cycle", "Ciclo", "Ciclo"},
    // Group 27: 2700-2701
    /* 2700 */ {"Open", "Auf", "Ouvrir", "Abrir", "Apri"},
    /* 2701 */ {"Close", "Zu", "Fermer", "Cerrar", "Chiudi"},
    // Group 28: 2800-2801
    /* 2800 */ {"Cycle", "Zyklus", "Cycle", "Ciclo", "Ciclo"},
    /* 2801 */ {"Stop Cycle", "Zyklus aus", "Stop cycle", "Parar ciclo", "Stop ciclo"},
    // Group 29: 2900-2902
    /* 2900 */ {"Keypad?", "Tastatur?", "Clavier?", "Teclado?", "Tastiera?"},
    /* 2901 */ {"Display?", "Anzeige?", "Afficheur?", "Pantalla?", "Display?"},
    /* 2902 */ {"Pixel?", "Pixel?", "Pixels?", "Pixeles?", "Pixel?"},
    // Group 30: 3000-3002
    /* 3000 */ {"Serial?", "Seriell?", "S\351rie?", "Serie?", "Seriale?"},
    /* 3001 */ {"Ethernet?", "", "", "", ""},
    /* 3002 */ {"USB?", "", "", "", ""},
    // Group 31: 3100-3101
    /* 3100 */ {"Next", "Weiter", "Suivant", "Sigue", "Avanti"},
    /* 3101 */ {"Test", "Test", "Test", "Prueba", "Prova"},
    // Group 32: 3200-3203
    /* 3200 */ {"Next", "Weiter", "Suivant", "Sigue", "Avanti"},
    /* 3201 */
    {"Remote Address", "Fernadresse", "Adresse distante", "Direcci\363n remota",
     "Indirizzo remoto"},
    /* 3202 */ {"Test", "Test", "Test", "Prueba", "Prova"},
    /* 3203 */ {"Cycle", "Zyklus", "Cycle", "Ciclo", "Ciclo"},
    // Group 33: 3300-3323
    /* 3300 */
    {"Queuing print job", "Druckauftrag l\344uft", "Impression en file", "Impresi\363n en cola",
     "Stampa in coda"},
    /* 3301 */
    {"Queuing transmission", "Sendeauftrag l\344uft", "Transmission en file",
     "Transmisi\363n en cola", "Trasmiss. in coda"},
    /* 3302 */
    {"No collected data to report, or all cycles excluded.",
     "Keine Daten oder alle Zyklen ausgeschlossen.",
     "Aucune donn\351e \340 rapporter, ou tous cycles exclus.",
     "Sin datos para informe, o todos ciclos excluidos.",
     "Nessun dato da riportare, o tutti i cicli esclusi."},
    /* 3303 */ {"Page", "Seite", "Page", "Pagina", "Pagina"},
    /* 3304 */ {"DensoraXT 4175 V4.00", "", "", "", ""},
    /* 3305 */ {"SpumexTwo 4175 V4.00", "", "", "", ""},
    /* 3306 */
    {"Serial Number:", "Seriennummer:", "Num\351ro de s\351rie:", "Numero de serie:",
     "Numero di serie:"},
    /* 3307 */ {"Analysis", "Analyse", "Analyse", "Analisis", "Analisi"},
    /* 3308 */
    {"Density and Volume Report", "Bericht Dichte/Volumen", "Rapport densit\351 et volume",
     "Informe densidad/volumen", "Rapporto densit\340 e volume"},
    /* 3309 */
    {"Specific Gravity and Volume Report", "Bericht spez. Gewicht und Volumen",
     "Rapport densit\351 relative et volume", "Informe dens. relativa y volumen",
     "Rapporto peso specifico e volume"},
    /* 3310 */
    {"Corrected Volume Report", "Bericht korr. Volumen", "Rapport volume corrig\351",
     "Informe vol. corregido", "Rapporto vol. corretto"},
    /* 3311 */
    {"Correction using Cell Dimensions", "Korrektur \374ber Zellabmessungen",
     "Correction par dim. des cellules", "Correcci\363n por dimensiones celda",
     "Correzione con dimensioni cella"},
    /* 3312 */
    {"Correction by Recutting Sample", "Korrektur durch Nachschneiden", "Correction par recoupe",
     "Correcci\363n por recorte muestra", "Correzione con ritaglio"},
    /* 3313 */
    {"No Correction", "Keine Korrektur", "Sans correction", "Sin correcci\363n",
     "Nessuna correzione"},
    /* 3314 */
    {"Compressibility Test", "Kompressionstest", "Test compressibilit\351", "Test compresibilidad",
     "Test compressibilit\340"},
    /* 3315 */
    {"Cell Fracture Test", "Zellbruchtest", "Test rupture cellule", "Prueba rotura celdas",
     "Test rottura celle"},
    /* 3316 */
    {"Description Line 1:", "Beschreibung 1:", "Description ligne 1:", "Descripci\363n 1:",
     "Descrizione riga 1:"},
    /* 3317 */
    {"Description Line 2:", "Beschreibung 2:", "Description ligne 2:", "Descripci\363n 2:",
     "Descrizione riga 2:"},
    /* 3318 */ {"Sample ID:", "Proben-ID:", "ID \351chantillon:", "ID muestra:", "ID campione:"},
    /* 3319 */ {"Started:", "Begonnen:", "D\351but:", "Inicio:", "Inizio:"},
    /* 3320 */
    {"Sample Mass:", "Probenmasse:", "Masse \351chant.:", "Masa muestra:", "Massa campione:"},
    /* 3321 */ {"Completed:", "Beendet:", "Termin\351:", "Terminado:", "Terminato:"},
    /* 3322 */
    {"Volume of Cal Std:", "Volumen Kal.-Std.:", "Volume \351talon:", "Volumen patr\363n:",
     "Volume std. cal.:"},
    /* 3323 */ {"Cup Mass:", "Bechermasse:", "Masse coupelle:", "Masa de copa:", "Massa coppa:"},
    // Group 34: 3400-3426
    /* 3400 */
    {"            Volume    Deviation   Density   Deviation   Elapsed  Temperature\n"
     "   Cycle#     cm3        cm3       g/cm3      g/cm3      Time        \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volumen   Abweich.    Dichte    Abweich.     Lauf-    Temperatur\n"
     "   Zyklus     cm3        cm3       g/cm3      g/cm3      zeit        \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volume      Ecart     Densit\351     Ecart      Temps   Temp\351rature\n"
     "    Cycle     cm3        cm3       g/cm3      g/cm3     \351coul\351       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volumen   Desviac.    Densidad  Desviac.    Tiempo   Temperatura\n"
     "    Ciclo     cm3        cm3       g/cm3      g/cm3     trans.       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volume     Deviaz.    Densit\340    Deviaz.     Tempo   Temperatura\n"
     "    Ciclo     cm3        cm3       g/cm3      g/cm3     trasc.       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------"},
    /* 3401 */
    {"            Volume    Deviation   Specific  Deviation   Elapsed  Temperature\n"
     "   Cycle#     cm3        cm3      Gravity     g/cm3      Time        \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volumen   Abweich.      Spez.   Abweich.     Lauf-    Temperatur\n"
     "   Zyklus     cm3        cm3      Gewicht     g/cm3      zeit        \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volume      Ecart     Densit\351     Ecart      Temps   Temp\351rature\n"
     "    Cycle     cm3        cm3      relative    g/cm3     \351coul\351       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volumen   Desviac.    Densidad  Desviac.    Tiempo   Temperatura\n"
     "    Ciclo     cm3        cm3      relativa    g/cm3     trans.       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------",
     "            Volume     Deviaz.      Peso     Deviaz.     Tempo   Temperatura\n"
     "    Ciclo     cm3        cm3      specif.     g/cm3     trasc.       \260C\n"
     "   ------  --------   ---------   -------   ---------  --------  -----------"},
    /* 3402 */
    {"          P1       P2      Volume   Deviation   Open    Cell Wall+   Elapsed\n"
     "Cycle#    [P]      [P]      [V]        [V]     Cell %  Closed Cell %   Time\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2     Volumen   Abweich.   Offen-   Zellwand+     Lauf-\n"
     "Zyklus    [P]      [P]      [V]        [V]    zell. %   geschl. Z. %   zeit\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2      Volume     Ecart     Cell.     Parois+     Temps\n"
     "Cycle     [P]      [P]      [V]        [V]     ouv. %  cell.ferm. %  \351coul\351\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2     Volumen   Desviac.    Celda     Pared+      Tiempo\n"
     "Ciclo     [P]      [P]      [V]        [V]   abier. %  celda cerr.%  trans.\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2      Volume    Deviaz.    Celle     Pareti+     Tempo\n"
     "Ciclo     [P]      [P]      [V]        [V]    aperte %  c. chiuse %  trasc.\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------"},
    /* 3403 */
    {"             P1          P2         Volume      Deviation     Elapsed\n"
     "Cycle#       [P]         [P]         [V]           [V]          Time\n"
     "------    --------    --------     --------     ---------     --------",
     "             P1          P2         Volumen     Abweich.       Lauf-\n"
     "Zyklus       [P]         [P]         [V]           [V]          zeit\n"
     "------    --------    --------     --------     ---------     --------",
     "             P1          P2         Volume        Ecart        Temps\n"
     "Cycle        [P]         [P]         [V]           [V]        \351coul\351\n"
     "------    --------    --------     --------     ---------     --------",
     "             P1          P2         Volumen     Desviac.      Tiempo\n"
     "Ciclo        [P]         [P]         [V]           [V]        trans.\n"
     "------    --------    --------     --------     ---------     --------",
     "             P1          P2         Volume       Deviaz.       Tempo\n"
     "Ciclo        [P]         [P]         [V]           [V]        trasc.\n"
     "------    --------    --------     --------     ---------     --------"},
    /* 3404 */
    {"          P1       P2      Volume   Deviation   Open    Cell Wall +  Elapsed\n"
     "Cycle#    [P]      [P]      [V]        [V]     Cell %  Closed Cell %   Time\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2     Volumen   Abweich.   Offen-   Zellwand +    Lauf-\n"
     "Zyklus    [P]      [P]      [V]        [V]    zell. %   geschl. Z. %   zeit\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2      Volume     Ecart     Cell.     Parois +    Temps\n"
     "Cycle     [P]      [P]      [V]        [V]     ouv. %  cell.ferm. %  \351coul\351\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2     Volumen   Desviac.    Celda     Pared +     Tiempo\n"
     "Ciclo     [P]      [P]      [V]        [V]   abier. %  celda cerr.%  trans.\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------",
     "          P1       P2      Volume    Deviaz.    Celle     Pareti +    Tempo\n"
     "Ciclo     [P]      [P]      [V]        [V]    aperte %  c. chiuse %  trasc.\n"
     "------  -------  -------  --------  ---------  ------  ------------  -------"},
    /* 3405 */
    {"                         P1                  P2                Volume\n"
     "      Cycle#             [P]                 [P]                [V]\n"
     "      ------          --------            --------            --------",
     "                         P1                  P2               Volumen\n"
     "      Zyklus             [P]                 [P]                [V]\n"
     "      ------          --------            --------            --------",
     "                         P1                  P2                Volume\n"
     "      Cycle              [P]                 [P]                [V]\n"
     "      ------          --------            --------            --------",
     "                         P1                  P2               Volumen\n"
     "      Ciclo              [P]                 [P]                [V]\n"
     "      ------          --------            --------            --------",
     "                         P1                  P2                Volume\n"
     "      Ciclo              [P]                 [P]                [V]\n"
     "      ------          --------            --------            --------"},
    /* 3406 */
    {"                              P1                P2             Volume\n"
     "         Cycle#               [P]               [P]             [V]\n"
     "     ---------------       --------          --------         --------",
     "                              P1                P2            Volumen\n"
     "         Zyklus               [P]               [P]             [V]\n"
     "     ---------------       --------          --------         --------",
     "                              P1                P2             Volume\n"
     "          Cycle               [P]               [P]             [V]\n"
     "     ---------------       --------          --------         --------",
     "                              P1                P2            Volumen\n"
     "          Ciclo               [P]               [P]             [V]\n"
     "     ---------------       --------          --------         --------",
     "                              P1                P2             Volume\n"
     "          Ciclo               [P]               [P]             [V]\n"
     "     ---------------       --------          --------         --------"},
    /* 3407 */
    {"Average Volume:", "Mittleres Volumen:", "Volume moyen:", "Volumen medio:", "Volume medio:"},
    /* 3408 */
    {"Average Density:", "Mittlere Dichte:", "Densit\351 moyenne:", "Densidad media:",
     "Densit\340 media:"},
    /* 3409 */
    {"Average Specific Gravity:", "Mittl. spez. Gewicht:", "Densit\351 relative moyenne:",
     "Densidad relativa media:", "Peso specifico medio:"},
    /* 3410 */
    {"Standard Deviation:", "Standardabweichung:", "Ecart type:", "Desviaci\363n std.:",
     "Deviazione standard:"},
    /* 3411 */
    {"Cell Wall Volume:", "Zellwandvolumen:", "Volume des parois:", "Volumen de pared:",
     "Volume pareti:"},
    /* 3412 */
    {"Cell Wall Volume Percentage:", "Zellwandvolumen in Prozent:", "Pourcentage vol. des parois:",
     "Porcentaje volumen de pared:", "Percentuale volume pareti:"},
    /* 3413 */
    {"Open Cell Volume:", "Offenzellvolumen:", "Vol. cell. ouvertes:", "Vol. celda abierta:",
     "Vol. celle aperte:"},
    /* 3414 */
    {"Open Cell Percentage:", "Offenzelliger Anteil:", "% cellules ouvertes:", "% celdas abiertas:",
     "% celle aperte:"},
    /* 3415 */
    {"Open Cell %:", "Offenzellig %:", "Cell. ouvertes %:", "Celda abierta %:", "Celle aperte %:"},
    /* 3416 */
    {"Cell Wall + Closed Cell Volume:", "Vol. Zellwand + geschl. Zellen:",
     "Vol. parois + cell. ferm\351es:", "Vol. pared + celdas cerradas:",
     "Vol. pareti + celle chiuse:"},
    /* 3417 */
    {"Cell Wall + Closed Cell Percentage:", "% Zellwand + geschl. Zellen:",
     "% parois + cellules ferm\351es:", "% pared + celdas cerradas:", "% pareti + celle chiuse:"},
    /* 3418 */
    {"Analysis Prior to Recutting", "Messung vor Nachschneiden", "Analyse avant recoupe",
     "Analisis antes del recorte", "Analisi prima del ritaglio"},
    /* 3419 */
    {"Repeat Analysis After Recutting", "Wiederholung nach Nachschneiden",
     "Analyse r\351p\351t\351e apr\350s recoupe", "Analisis repetido tras recorte",
     "Analisi ripetuta dopo ritaglio"},
    /* 3420 */
    {"Avg. Vol. Change per Unit Increase of ", "Mittl. Vol.-Diff. je Zunahme um 1 ",
     "Var. moy. du vol. par hausse de 1 ", "Cambio vol. medio por aumento de 1 ",
     "Var. media vol. per aumento di 1 "},
    /* 3421 */
    {"% Change Compared to Geometric Volume:", "% Diff. zum geometrischen Volumen:",
     "% variation / volume g\351om\351trique:", "% cambio frente a volumen geom\351trico:",
     "% variazione su volume geometrico:"},
    /* 3422 */
    {"(lower P1)", "(kleineres P1)", "(P1 inf\351rieur)", "(P1 menor)", "(P1 inferiore)"},
    /* 3423 */ {"(higher P1)", "(oberes P1)", "(P1 sup\351rieur)", "(P1 mayor)", "(P1 superiore)"},
    /* 3424 */
    {"Change in Volume Between Phases 1 and 3:", "Volumendifferenz zwischen Phase 1 und 3:",
     "Variation de volume entre phases 1 et 3:", "Cambio de volumen entre fases 1 y 3:",
     "Variazione volume tra fasi 1 e 3:"},
    /* 3425 */
    {"% Change in Geo. Volume Between Phases 1 and 3:",
     "% Diff. geom. Volumen zwischen Phase 1 und 3:",
     "% variation vol. g\351o. entre phases 1 et 3:", "% cambio vol. geo. entre fases 1 y 3:",
     "% variazione vol. geo. tra fasi 1 e 3:"},
    /* 3426 */
    {"Cell Wall Volume as Percentage of Geo. Volume:", "Zellwandvolumen in % des geom. Volumens:",
     "Volume des parois en % du volume g\351o.:", "Volumen de pared en % del volumen geo.:",
     "Volume pareti in % del volume geo.:"},
    // Group 35: 3500-3510
    /* 3500 */
    {"Calibration Report", "Kalibrierbericht", "Rapport d'\351talonnage", "Informe calibraci\363n",
     "Rapp. calibrazione"},
    /* 3501 */ {"Calibration", "Kalibrierung", "Etalonnage", "Calibraci\363n", "Calibrazione"},
    /* 3502 */
    {"Zero Cell Volume Report", "Bericht Nullvolumen", "Rapport volume z\351ro",
     "Informe volumen cero", "Rapporto volume zero"},
    /* 3503 */
    {"Volume of Calibration Standard:", "Volumen des Kalibrierstandards:", "Volume de l'\351talon:",
     "Volumen del patr\363n:", "Volume std. di calibrazione:"},
    /* 3504 */
    {"Chamber Insert:", "Kammereinsatz:", "Insert chambre:", "Inserto camara:", "Inserto camera:"},
    /* 3505 */
    {"                               Cell\n"
     "                              Volume          Deviation\n"
     "              Cycle#           cm3               cm3\n"
     "              ------         --------         ---------",
     "                              Zell-\n"
     "                              volumen         Abweich.\n"
     "              Zyklus           cm3               cm3\n"
     "              ------         --------         ---------",
     "                             Volume\n"
     "                              cellule           Ecart\n"
     "              Cycle            cm3               cm3\n"
     "              ------         --------         ---------",
     "                            Volumen\n"
     "                              celda           Desviac.\n"
     "              Ciclo            cm3               cm3\n"
     "              ------         --------         ---------",
     "                             Volume\n"
     "                              cella            Deviaz.\n"
     "              Ciclo            cm3               cm3\n"
     "              ------         --------         ---------"},
    /* 3506 */
    {"                   Cell                        Expansion\n"
     "                  Volume      Deviation         Volume       Deviation\n"
     "    Cycle#         cm3           cm3              cm3           cm3\n"
     "    ------       --------     ---------        ---------     ---------",
     "                  Zell-                      Expansions-\n"
     "                  volumen     Abweich.          volumen       Abweich.\n"
     "    Zyklus         cm3           cm3              cm3           cm3\n"
     "    ------       --------     ---------        ---------     ---------",
     "                  Volume                        Volume\n"
     "                  cellule       Ecart         expansion        Ecart\n"
     "    Cycle          cm3           cm3              cm3           cm3\n"
     "    ------       --------     ---------        ---------     ---------",
     "                  Volumen                       Volumen\n"
     "                  celda       Desviac.        expansi\363n       Desviac.\n"
     "    Ciclo          cm3           cm3              cm3           cm3\n"
     "    ------       --------     ---------        ---------     ---------",
     "                  Volume                        Volume\n"
     "                  cella        Deviaz.        espansione      Deviaz.\n"
     "    Ciclo          cm3           cm3              cm3           cm3\n"
     "    ------       --------     ---------        ---------     ---------"},
    /* 3507 */
    {"Average Cell Volume:", "Mittl. Zellvolumen:", "Vol. cellule moyen:", "Vol. medio de celda:",
     "Vol. medio cella:"},
    /* 3508 */
    {"Average Expansion Volume:", "Mittl. Expansionsvolumen:", "Vol. expansion moyen:",
     "Vol. medio expansi\363n:", "Vol. medio espansione:"},
    /* 3509 */
    {"Average Offset:", "Mittlerer Offset:", "Offset moyen:", "Offset medio:", "Offset medio:"},
    /* 3510 */
    {"Average Scale Factor:", "Mittl. Skalenfaktor:", "Fact. \351chelle moyen:",
     "Factor escala medio:", "Fattore scala medio:"},
    // Group 36: 3600-3601
    /* 3600 */
    {"Transmitting,\nplease wait", "Sende Daten,\nbitte warten",
     "Transmission,\nveuillez patienter", "Transmitiendo,\nespere por favor",
     "Trasmissione,\nattendere prego"},
    /* 3601 */ {"Sending line", "Sende Zeile", "Envoi ligne", "Enviando linea", "Invio riga"},
    // Group 37: 3700-3712
    /* 3700 */ {"SYS_ERR:", "SY_FLR:", "ERR_SYS:", "ERR_SYS:", "ERR_EST:"},
    /* 3701 */ {"HW_ERR:", "HW_FLR", "ERR_HW:", "ERR_HW:", "ERR_HW:"},
    /* 3702 */ {"USR_ERR:", "EIN_FLR:", "ERR_UTI:", "ERR_ICU:", "ERR_OPER:"},
    /* 3703 */ {"MAN_ERR:", "MAN_FLR:", "ERR_MAN:", "ERR_MAN:", "ERR_MAN:"},
    /* 3704 */ {"DTA_ERR:", "DAT_FLR:", "ERR_DON:", "ERR_DTA:", "ERR_DAT:"},
    /* 3705 */ {"DTA_WRN:", "DAT_WRN:", "ATT_DON:", "ATN_DAT:", "ERR_SCRITT:"},
    /* 3706 */ {"PRT_ERR:", "DRU_FLR:", "ERR_IMPR:", "ERR_IMP:", "ERR_ST:"},
    /* 3707 */ {"TRN_ERR:", "TRA_FLR:", "ERR_TRAN:", "ERR_TRN:", "ERR_TR:"},
    /* 3708 */ {"ANLSERR:", "MESSFLR:", "ERRANLS:", "ERRANLS:", "ERR_ANAL:"},
    /* 3709 */ {"CAL1ERR:", "KAL1FLR:", "ERRCAL1:", "ERRCAL1:", "ERR_CAL1:"},
    /* 3710 */ {"CAL2ERR:", "KAL2FLR:", "ERRCAL2:", "ERRCAL2:", "ERR_CAL2:"},
    /* 3711 */ {"ZEROERR:", "ZEROFLR:", "ERRZERO:", "ERRCERO:", "ERR_AZZ:"},
    /* 3712 */ {"CAL_ERR:", "KAL_FLR:", "ERR_CAL:", "ERR_CAL:", "ERR_CAL:"},
    // Group 38: 3800-3805
    /* 3800 */
    {"\nPressure overrange", "\nDruck zu hoch", "\nPression trop haute", "\nPresi\363n fuera rango",
     "\nSovrapressione"},
    /* 3801 */
    {"\nTemp. overrange", "\nTemp. zu hoch", "\nTemp. trop haute", "\nTemp. fuera rango",
     "\nTemp. fuori scala"},
    /* 3802 */ {" Power Fail", " Netzausfall", " Panne alim.", " Fallo red", " Manca rete"},
    /* 3803 */ {"Valve failure", "Ventilfehler", "Panne vanne", "Fallo valvula", "Err. valvola"},
    /* 3804 */ {"Add unit SN ", "Modul SN ", "Module NS ", "M\363dulo NS ", "Modulo SN "},
    /* 3805 */
    {" Calibration\ncould not be read", " Kal.-Daten\nnicht lesbar", " Etalonnage\nillisible",
     " Calibraci\363n\nno legible", " Calibraz.\nnon leggibile"},
    // Group 39: 3900-3908
    /* 3900 */
    {"[ENTER] to retry.", "[ENTER] Wiederholen", "[ENTER] r\351essayer", "[ENTER] reintentar",
     "[ENTER] riprova"},
    /* 3901 */
    {"[ENTER] to start.", "[ENTER] Start", "[ENTER] d\351marrer", "[ENTER] iniciar",
     "[ENTER] avvio"},
    /* 3902 */
    {"[ENTER] to cancel\nautomatic operation.", "[ENTER] Abbruch\nAutomatikbetrieb",
     "[ENTER] annule\nop\351ration auto.", "[ENTER] cancela\noperaci\363n auto.",
     "[ENTER] annulla\noperaz. automatica"},
    /* 3903 */
    {"[ESCAPE] to cancel.", "[ESCAPE] Abbruch", "[ESCAPE] annuler", "[ESCAPE] cancelar",
     "[ESCAPE] annulla"},
    /* 3904 */
    {"Insert Cal Std.", "Kal.-Std. einsetzen", "Ins\351rer \351talon", "Inserte patr\363n",
     "Inserire std. cal."},
    /* 3905 */
    {"Cut sample.", "Probe schneiden.", "Couper \351chant.", "Corte la muestra.",
     "Tagliare campione."},
    /* 3906 */
    {"Automatic operation\nhas been canceled", "Automatikbetrieb\nabgebrochen",
     "Op\351ration auto.\nannul\351e", "Operaci\363n auto.\nha sido cancelada",
     "Operaz. automatica\nannullata"},
    /* 3907 */ {"Start:", "Start:", "D\351but:", "Inicio:", "Inizio:"},
    /* 3908 */ {"End:", "Ende:", "Fin:", "Fin:", "Fine:"},
    // Group 40: 4000-4016
    /* 4000 */ {"Out of range", "Unzul\344ssig", "Hors plage", "Fuera rango", "Fuori campo"},
    /* 4001 */
    {"Invalid Date", "\nUngueltiges Datum", "Invalide\nDate entree", "No valido\nFecha registrada",
     "Non valido\nData insertia"},
    /* 4002 */
    {"Invalid Time", "\nUngueltige Zeit", "Invalide\nHeure entree", "No valido\nHora registrada",
     "Non valido\nOra inserita"},
    /* 4003 */
    {" Number of\ncycles must be >= 5", " Minimal\n5 Messungen", " Nombre de\nprocs doit etre >= 5",
     " Numero de\nproc debe ser >= 5  ", " Num. di\nprove deve essere>=5"},
    /* 4004 */ {" Overrange", " Zu hoch", " Trop haut", " Excedido", " Fuori scala"},
    /* 4005 */ {" Underrange", " Zu niedrig", " Trop bas", " Bajo rango", " Sotto scala"},
    /* 4006 */
    {" Scale > 20%\nfrom nominal", " Skala > 20%\nvom Nennwert", " Ech. > 20%\ndu nominal",
     " Escala >20%\ndel nominal", " Scala > 20%\ndal nominale"},
    /* 4007 */
    {" Temperature\ncalibration failed", " Temperatur-\nKalibr. fehlgeschl.",
     " Etalonnage\ntemp\351r. \351chou\351", " Calibraci\363n\ntemp. fallida",
     " Calibraz.\ntemp. fallita"},
    /* 4008 */ {"Fill failure", "F\374llfehler", "Echec rempl.", "Err. llenado", "Err.riempim."},
    /* 4009 */ {" Eq failure", " Eq-Fehler", " Echec \351quil", " Fallo equil", " Err. equil."},
    /* 4010 */ {"completed", "beendet", "termin\351", "terminado", "completato"},
    /* 4011 */
    {"\nNo data to compute", "\nKeine Rechendaten", "\nPas de donn\351es", "\nSin datos a calcular",
     "\nNessun dato da calc."},
    /* 4012 */
    {" Volume <\n10% of full-scale", " Volumen <\n10% des Endwerts",
     " Volume <\n10% pleine \351chelle", " Volumen <\n10% de escala total",
     " Volume <\n10% del fondo scala"},
    /* 4013 */
    {" Cal Std <\n10% of full-scale", " Kal.-Std. <\n10% des Endwerts",
     " Etalon <\n10% pleine \351chelle", " Patr\363n <\n10% de escala total",
     " Std cal <\n10% del fondo scala"},
    /* 4014 */
    {"Only 1 cycle\nstd dev not computed", "Nur 1 Zyklus\nkeine Std.-Abw.",
     "1 seul cycle\n\351cart type non calc.", "Solo 1 ciclo\nsin desviaci\363n std.",
     "Solo 1 ciclo\ndev. std non calc."},
    /* 4015 */
    {"\nNo data to review", "\nNichts anzuzeigen", "\nRien \340 revoir", "\nSin datos a revisar",
     "\nNiente da rivedere"},
    /* 4016 */
    {" Chamber\nvolumes must be > 0", " Kammer-\nvolumen m\374ssen > 0",
     " Vol. chamb.\ndoivent etre > 0", " Vol. camara\ndeben ser > 0",
     " Volumi cam.\ndevono essere > 0"},
    // Group 41: 4100-4108
    /* 4100 */
    {"Printer port", "Druckerport", "Port imprimante", "Puerto impresora", "Porta stampante"},
    /* 4101 */
    {"Transmission port", "Sendeport", "Port transmission", "Puerto transmisi\363n",
     "Porta trasmissione"},
    /* 4102 */
    {"not responding", "antwortet nicht", "ne r\351pond pas", "no responde", "non risponde"},
    /* 4103 */
    {"waiting for Xon", "wartet auf Xon", "attente de Xon", "esperando Xon", "attesa di Xon"},
    /* 4104 */
    {" Timeout,\nfailed to respond", " Zeitlimit,\nkeine Antwort", " D\351lai,\npas de r\351ponse",
     " Sin resp.,\ntiempo agotado", " Timeout,\nnessuna risposta"},
    /* 4105 */
    {" Queue full\nPrint cancelled", " Puffer voll\nDruck abgebrochen",
     " File pleine\nImpression annul\351e", " Cola llena\nImpresi\363n cancelada",
     " Coda piena\nStampa annullata"},
    /* 4106 */
    {" Queue full\nTrans. cancelled", " Puffer voll\nSenden abgebrochen",
     " File pleine\nTransm. annul\351e", " Cola llena\nTransm. cancelada",
     " Coda piena\nTrasm. annullata"},
    /* 4107 */
    {" No printer\ndrivers found", " Keine\nDruckertreiber", " Pas de\npilote imprimante",
     " Sin drivers\nde impresora", " Nessun\ndriver stampante"},
    /* 4108 */
    {" Printer\ndriver not found", " Drucker-\ntreiber fehlt", " Pilote\nimprim. introuvable",
     " Driver de\nimpr. no encontrado", " Driver\nstampante assente"},
    // Group 42: 4200-4205
    /* 4200 */ {"Standard", "Standard", "Standard", "Estandar", "Standard"},
    /* 4201 */
    {"Corr. by cell dims", "Korr. Zellma\337e", "Corr. dim. cellule", "Corr. dim. celda",
     "Corr. dim. cella"},
    /* 4202 */
    {"Corr. by recutting", "Korr. Nachschnitt", "Corr. par recoupe", "Corr. por recorte",
     "Corr. con ritaglio"},
    /* 4203 */
    {"No correction", "Keine Korrektur", "Sans correction", "Sin correcci\363n",
     "Senza correzione"},
    /* 4204 */
    {"Compressibility test", "Kompressionstest", "Test compressibilit\351", "Test compresibilidad",
     "Test compressibilit\340"},
    /* 4205 */
    {"Cell fracture test", "Zellbruchtest", "Test rupture cellule", "Prueba rotura celdas",
     "Test rottura celle"},
    // Group 43: 4300-4301
    /* 4300 */ {"Calculate", "Berechnen", "Calculer", "Calcular", "Calcola"},
    /* 4301 */ {"Enter", "Eingeben", "Saisir", "Introducir", "Inserisci"},
    // Group 44: 4400-4403
    /* 4400 */ {"Cube", "W\374rfel", "Cube", "Cubo", "Cubo"},
    /* 4401 */ {"Cylinder", "Zylinder", "Cylindre", "Cilindro", "Cilindro"},
    /* 4402 */
    {"Rectangular solid", "Quader", "Parall\351l\351pip\350de", "Prisma rectangular",
     "Parallelepipedo"},
    /* 4403 */
    {"Set at run time", "Bei Messung w\344hlen", "Choix \340 la mesure", "Elegir en ensayo",
     "Scelta alla prova"},
    // Group 45: 4500-4521
    /* 4500 */
    {"Chord length", "Sehnenl\344nge", "Longueur de corde", "Longitud de cuerda",
     "Lunghezza corda"},
    /* 4501 */
    {"Cell diameter", "Zelldurchmesser", "Diam\350tre cellule", "Diametro de celda",
     "Diametro cella"},
    /* 4502 */
    {"Edge Length:", "Kantenl\344nge:", "Longueur de bord:", "Longitud arista:",
     "Lunghezza spigolo:"},
    /* 4503 */
    {"Chord Length:", "Sehnenl\344nge:", "Longueur corde:", "Longitud cuerda:", "Lunghezza corda:"},
    /* 4504 */
    {"Cell Diameter:", "Zelldurchmesser:", "Diam\350tre cellule:", "Diametro celda:",
     "Diametro cella:"},
    /* 4505 */
    {"Cylinder Diameter:", "Zylinderdurchm.:", "Diam\350tre cylindre:", "Diametro cilindro:",
     "Diametro cilindro:"},
    /* 4506 */
    {"Cylinder Height:", "Zylinderhoehe:", "Hauteur cylindre:", "Altura cilindro:",
     "Altezza cilindro:"},
    /* 4507 */
    {"Longest Edge:", "L\344ngste Kante:", "Bord le plus long:", "Arista mayor:",
     "Spigolo maggiore:"},
    /* 4508 */
    {"Shortest Edge:", "K\374rzeste Kante:", "Bord le plus court:", "Arista menor:",
     "Spigolo minore:"},
    /* 4509 */
    {"Remaining Edge:", "Restliche Kante:", "Bord restant:", "Arista restante:",
     "Spigolo restante:"},
    /* 4510 */
    {"Number of Pieces:", "Anzahl St\374cke:", "Nombre de pi\350ces:", "Numero de piezas:",
     "Numero di pezzi:"},
    /* 4511 */
    {"Number of Skins:", "Anzahl H\344ute:", "Nombre de peaux:", "Numero de pieles:",
     "Numero di pelli:"},
    /* 4512 */
    {"Number Large Skins:", "Anz. gro\337e H\344ute:", "Nb grandes peaux:", "Num. pieles grandes:",
     "Num. pelli grandi:"},
    /* 4513 */
    {"Number Small Skins:", "Anz. kleine H\344ute:", "Nb petites peaux:", "Num. pieles peq.:",
     "Num. pelli piccole:"},
    /* 4514 */
    {"Remaining Skins:", "Restliche H\344ute:", "Peaux restantes:", "Pieles restantes:",
     "Pelli restanti:"},
    /* 4515 */
    {"Geometric Volume:", "Geom. Volumen:", "Volume g\351om\351trique:", "Volumen geom\351trico:",
     "Volume geometrico:"},
    /* 4516 */
    {"Active Area:", "Aktive Fl\344che:", "Surface active:", "Area activa:", "Area attiva:"},
    /* 4517 */
    {"Initial Pressure:", "Anfangsdruck:", "Pression initiale:", "Presi\363n inicial:",
     "Pressione iniziale:"},
    /* 4518 */
    {"Pressure Increment:", "Druckschritt:", "Pas de pression:", "Incremento presi\363n:",
     "Incremento press.:"},
    /* 4519 */
    {"Final Pressure:", "Enddruck:", "Pression finale:", "Presi\363n final:", "Pressione finale:"},
    /* 4520 */
    {"Low Pressure:", "Niederdruck:", "Pression basse:", "Presi\363n baja:", "Pressione bassa:"},
    /* 4521 */
    {"Fracture Pressure:", "Bruchdruck:", "Pression rupture:", "Presi\363n de rotura:",
     "Pressione rottura:"},
    // Group 46: 4600-4602
    /* 4600 */
    {" No e-mail\naddress specified", " Keine\nE-Mail-Adresse", " Adresse\ne-mail absente",
     " Sin direcc.\ne-mail indicada", " Nessun\nindirizzo e-mail"},
    /* 4601 */
    {" No e-mail\nserver specified", " Kein\nE-Mail-Server", " Serveur\ne-mail absent",
     " Sin serv.\ne-mail indicado", " Nessun\nserver e-mail"},
    /* 4602 */
    {" Error\nsending e-mail", " Fehler\nbeim E-Mail-Versand", " Erreur\nenvoi e-mail",
     " Error\nal enviar e-mail", " Errore\ninvio e-mail"},
    // Group 47: 4700-4701
    /* 4700 */
    {"Reset to factory\ndefaults", "Auf Werkswerte\nzur\374cksetzen", "Retour config. usine",
     "Restaurar valores\nde fabrica", "Ripristina valori\ndi fabbrica"},
    /* 4701 */
    {"  Remote Operation", "  Fernbedienung", "  Mode \340 distance", "  Operaci\363n remota",
     "  Controllo remoto"},
};
} // namespace NNamedValues
