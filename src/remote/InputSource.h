// InputSource: a kind of device that acts as the remote box (the serial box, gamepads and
// buzzers). A source reports its devices' buttons to the one InputTarget it was made with:
// each device keeps an InputDevice record, every press or release of a function goes through
// that record with the event's own local tick time, and what the record accepts is performed by
// the target (InputTarget.h: the players' press and release, the box's commands). The game view
// starts its list of sources when its window is created and stops them, in reverse order,
// before it goes, so a source reports only while the game exists.
//
// Adding a source is a class in a file of its own, and in CWirbelixView its member beside the
// others (`BuzzerSource m_Buzzers{m_Input};`) named in the list m_InputSources. For example a
// source whose thread reads a network buzzer:
//
//     class BuzzerSource final : public InputSource {
//     public:
//         explicit BuzzerSource(const InputTarget& target) : target_(target) {}
//         bool Start() override;  // starts the thread that calls OnBuzz
//         void Stop() override;   // ends and joins it
//     private:
//         void OnBuzz(bool down, std::uint32_t time) {  // on the source's thread
//             target_.Perform(down ? device_.Press(0, time) : device_.Release(0, time));
//         }
//         const InputTarget& target_;
//         InputDevice device_;
//     };
//
// Thread contract: Start and Stop on the window thread; a source reports from threads of its
// own, and only between the return of a successful Start and the return of Stop.
#pragma once

namespace wirbelix {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Starts reporting. False when the source cannot run (the game goes on without it); it
    // reports nothing then.
    virtual bool Start() = 0;
    // Stops reporting; after it returns the target is not called any more. Does nothing when
    // not started.
    virtual void Stop() = 0;
};

}  // namespace wirbelix
