#pragma once

#include "results/Records.h"

// The fields of each record by name, in the record's order, for code that
// writes records out field by field. `visit(name, value)` is called once per
// field with a const QString&, std::int32_t or float.

template <class Visit>
void forEachField(const TPerson& r, Visit&& visit) {
  visit("Id", r.Id);
  visit("Imie", r.Imie);
  visit("Nazwisko", r.Nazwisko);
  visit("PESEL", r.PESEL);
  visit("Wojewodztwo", r.Wojewodztwo);
  visit("Plec", r.Plec);
  visit("Szkola", r.Szkola);
  visit("SzkolaNr", r.SzkolaNr);
  visit("Kod", r.Kod);
  visit("Zamieszkanie", r.Zamieszkanie);
  visit("Ocena", r.Ocena);
  visit("Powtarza", r.Powtarza);
  visit("S", r.S);
  visit("M", r.M);
  visit("W", r.W);
}

template <class Visit>
void forEachField(const TAudimo& r, Visit&& visit) {
  visit("PID", r.PID);
  visit("Nr", r.Nr);
  visit("SID", r.SID);
  visit("Pyt1", r.Pyt1);
  visit("Pyt2", r.Pyt2);
  visit("Pyt3", r.Pyt3);
  visit("Pyt4", r.Pyt4);
  visit("Pyt5", r.Pyt5);
  visit("Pyt6", r.Pyt6);
  visit("TonalL", r.TonalL);
  visit("TonalR", r.TonalR);
  visit("TestWord", r.TestWord);
  visit("TestIlustr", r.TestIlustr);
  visit("BID_X", r.BID_X);
  visit("BID_Y", r.BID_Y);
  visit("BID_Z", r.BID_Z);
  visit("Kalib", r.Kalib);
  visit("DataBad", r.DataBad);
}

template <class Visit>
void forEachField(const TVisimo& r, Visit&& visit) {
  visit("Nr", r.Nr);
  visit("PID", r.PID);
  visit("SID", r.SID);
  visit("Pyt1", r.Pyt1);
  visit("Pyt2", r.Pyt2);
  visit("Pyt3", r.Pyt3);
  visit("Pyt4", r.Pyt4);
  visit("Pyt5", r.Pyt5);
  visit("Pyt6", r.Pyt6);
  visit("Kontrast", r.Kontrast);
  visit("Dalton", r.Dalton);
  visit("Anaglif", r.Anaglif);
  visit("DataBad", r.DataBad);
}

template <class Visit>
void forEachField(const TFonimo& r, Visit&& visit) {
  visit("PID", r.PID);
  visit("Nr", r.Nr);
  visit("SID", r.SID);
  visit("Pyt1", r.Pyt1);
  visit("Pyt2", r.Pyt2);
  visit("Pyt3", r.Pyt3);
  visit("Pyt4", r.Pyt4);
  visit("Pyt5", r.Pyt5);
  visit("Pyt6", r.Pyt6);
  visit("Pyt7", r.Pyt7);
  visit("Pyt8", r.Pyt8);
  visit("Pyt9", r.Pyt9);
  visit("Pyt10", r.Pyt10);
  visit("AR", r.AR);
  visit("SF", r.SF);
  visit("MO", r.MO);
  visit("PA_X", r.PA_X);
  visit("PA_Y", r.PA_Y);
  visit("G1_X", r.G1_X);
  visit("G1_Y", r.G1_Y);
  visit("G2", r.G2);
  visit("G3", r.G3);
  visit("PM", r.PM);
  visit("GR", r.GR);
  visit("SL", r.SL);
  visit("Wyniki", r.Wyniki);
  visit("DataBad", r.DataBad);
}
