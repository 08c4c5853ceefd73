// Event sounds.
#pragma once

#include <QString>
#include <QStringList>

class Sound {
  public:
    virtual ~Sound() = default;
    // Plays the program's sound file to its end; the theme's bell when it is missing.
    virtual void play(const QString& file) = 0;
    // The desktop's question sound.
    virtual void beep() = 0;
};

class CanberraSound : public Sound {
  public:
    CanberraSound();
    ~CanberraSound() override;
    void play(const QString& file) override;
    void beep() override;

  private:
    struct ca_context* ctx = nullptr;
};
